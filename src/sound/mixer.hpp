// The four-voice software mixer behind SDL's audio callback.
#pragma once
#include <cstdint>

constexpr int VOICE_COUNT = 4;
constexpr int MIX_BLOCK = 2000;  // samples a block: 250 ms at 8000 a second
constexpr int MIX_RATE = 8000;
constexpr std::uint8_t SILENCE = 128;

struct SoundChannel {
    const std::uint8_t* data;
    std::int32_t remaining;  // samples still to play; the voice sounds while above 0
    std::int32_t length;     // the next sample is data[length - remaining]
    std::int32_t loop;
};

extern SoundChannel channels[VOICE_COUNT];
extern std::uint8_t mix_buffer[2][MIX_BLOCK];  // [1] is block A, [0] is block B
extern std::int32_t ready_selector;            // 1 names A, 0 names B

int audio_open();   // 0 when playback runs, 1 without an audio device
int audio_close();  // always 0
// Whether audio_close gave up on a device that would not close within a second and a half: SDL's
// audio thread hangs in a sound server that no longer answers, and SDL must not be asked to
// close the sound again (SDL_Quit would wait for that thread for ever).
bool audio_left_open();
void start_sound(int voice, int sound);
void stop_sound(int voice);

void mixer_prime();
void mix_next_block();
void audio_callback(void* userdata, std::uint8_t* stream, int len);
