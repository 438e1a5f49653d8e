// Stand-in until this module is built: links, does nothing.
#include "sound/sound_catalog.hpp"

SoundEntry sound_table[SOUND_COUNT];
void sound_catalog_bind() {}
void play_march_note(int) {}
