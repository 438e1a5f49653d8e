// Stand-in mixer until sound is built: no device, silent voices.
#include "sound/mixer.hpp"

int audio_open() { return 1; }
int audio_close() { return 0; }
void start_sound(int, int) {}
void stop_sound(int) {}

SoundChannel channels[VOICE_COUNT];
std::uint8_t mix_buffer[2][MIX_BLOCK];
std::int32_t ready_selector = 0;
void mixer_prime() {}
void mix_next_block() {}
void audio_callback(void*, std::uint8_t*, int) {}
