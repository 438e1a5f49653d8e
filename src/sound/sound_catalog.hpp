// The twelve built-in sounds: identities, stored sizes, play lengths and voices.
#pragma once
#include <cstdint>

enum SoundId : int {
    SND_GAME_OVER = 0,
    SND_ALIEN_HIT = 1,
    SND_PLAYER_HIT = 2,
    SND_SAUCER = 3,
    SND_SAUCER_HIT = 4,
    SND_START = 5,
    SND_SHOT = 6,
    SND_GAME_START = 7,
    SND_MARCH_1 = 8,
    SND_MARCH_2 = 9,
    SND_MARCH_3 = 10,
    SND_MARCH_4 = 11,
};
constexpr int SOUND_COUNT = 12;

constexpr std::uint32_t SOUND_TRAILER_SIZE = 52;

// Bytes in each stored block, in SoundId order: the samples, then a trailer that never plays.
constexpr std::uint32_t SOUND_STORED_SIZE[SOUND_COUNT] = {
    10071, 472, 4008, 2784, 2418, 2690, 842, 17532, 1048, 906, 1008, 962,
};

// The voice each sound always plays on.
constexpr int SOUND_VOICE[SOUND_COUNT] = {2, 1, 0, 3, 3, 2, 0, 1, 2, 2, 2, 2};

constexpr std::int32_t play_length(std::uint32_t stored_size) {
    return static_cast<std::int32_t>((stored_size - SOUND_TRAILER_SIZE) & 0x7FFFFFFCu);
}

struct SoundEntry {
    const std::uint8_t* samples;
    std::uint32_t stored_size;
};

// Bound to the stored blocks by audio_open; start_sound reads it.
extern SoundEntry sound_table[SOUND_COUNT];

// The stored blocks themselves, compiled from assets/sounds/.
extern const std::uint8_t* const SOUND_BLOCKS[SOUND_COUNT];

void sound_catalog_bind();
void play_march_note(int note);
