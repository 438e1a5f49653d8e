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

// A block no longer than its trailer would wrap the subtraction above and send the mixer far
// past the block's end.
constexpr bool every_block_holds_samples() {
    for (std::uint32_t size : SOUND_STORED_SIZE) {
        if (size <= SOUND_TRAILER_SIZE) return false;
    }
    return true;
}
static_assert(every_block_holds_samples(), "every stored sound needs samples before its trailer");

// Samples in each recording: the stored block without its trailer (a few more than are played).
constexpr std::uint32_t sound_sample_count(int sound) {
    return SOUND_STORED_SIZE[sound] - SOUND_TRAILER_SIZE;
}

// The recordings' file names in assets/sounds/ (<name>.wav), in SoundId order.
constexpr const char* SOUND_FILE_NAME[SOUND_COUNT] = {
    "game_over", "alien_hit",  "player_hit", "saucer",  "saucer_hit", "start",
    "shot",      "game_start", "march_1",    "march_2", "march_3",    "march_4",
};

// The trailer after each block's samples, never played, little-endian throughout:
// the tag "MZSB", a format byte, the SoundId, the voice, bits a sample (8), the rate, the
// sample count, the file name padded with zeros, and an FNV-1a hash of the samples.
constexpr char SOUND_TRAILER_TAG[4] = {'M', 'Z', 'S', 'B'};
constexpr std::uint8_t SOUND_TRAILER_FORMAT = 1;
constexpr int TRAILER_TAG_AT = 0;
constexpr int TRAILER_FORMAT_AT = 4;
constexpr int TRAILER_ID_AT = 5;
constexpr int TRAILER_VOICE_AT = 6;
constexpr int TRAILER_BITS_AT = 7;
constexpr int TRAILER_RATE_AT = 8;
constexpr int TRAILER_COUNT_AT = 12;
constexpr int TRAILER_NAME_AT = 16;
constexpr int TRAILER_NAME_SIZE = 32;
constexpr int TRAILER_HASH_AT = 48;
static_assert(TRAILER_HASH_AT + 4 == SOUND_TRAILER_SIZE);

constexpr std::uint32_t sound_hash(const std::uint8_t* samples, std::uint32_t count) {
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < count; ++i) {
        hash = (hash ^ samples[i]) * 16777619u;
    }
    return hash;
}

struct SoundEntry {
    const std::uint8_t* samples;
    std::uint32_t stored_size;
};

// Bound to the stored blocks by audio_open; start_sound reads it.
extern SoundEntry sound_table[SOUND_COUNT];

// The stored blocks themselves, compiled from assets/sounds/.
extern const std::uint8_t* const SOUND_BLOCKS[SOUND_COUNT];

// Points each SoundId at its stored block (audio_open does this once the device runs).
void sound_catalog_bind();

// March note 0..3 on voice 2: SND_MARCH_1 + note.
void play_march_note(int note);
