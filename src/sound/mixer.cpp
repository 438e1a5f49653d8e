// Stand-in mixer until sound is built: no device, silent voices.
#include "sound/mixer.hpp"

int audio_open() { return 1; }
int audio_close() { return 0; }
void start_sound(int, int) {}
void stop_sound(int) {}
