// The catalog's table: constant sizes from the start, sample pointers bound by audio_open.
#include "sound/sound_catalog.hpp"

#include "sound/mixer.hpp"

// Pairs each sound's fixed size with a sample pointer that stays null until binding, so
// start_sound can set up a voice from one entry.
SoundEntry sound_table[SOUND_COUNT] = {
    {nullptr, SOUND_STORED_SIZE[0]},  {nullptr, SOUND_STORED_SIZE[1]},
    {nullptr, SOUND_STORED_SIZE[2]},  {nullptr, SOUND_STORED_SIZE[3]},
    {nullptr, SOUND_STORED_SIZE[4]},  {nullptr, SOUND_STORED_SIZE[5]},
    {nullptr, SOUND_STORED_SIZE[6]},  {nullptr, SOUND_STORED_SIZE[7]},
    {nullptr, SOUND_STORED_SIZE[8]},  {nullptr, SOUND_STORED_SIZE[9]},
    {nullptr, SOUND_STORED_SIZE[10]}, {nullptr, SOUND_STORED_SIZE[11]},
};

// Needs no audio lock though the callback already runs: mixing reads the voices' own pointers, not
// this table.
void sound_catalog_bind() {
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        sound_table[sound].samples = SOUND_BLOCKS[sound];
    }
}

void play_march_note(int note) {
    // Unchecked: note 3 gives 11, the table's last entry. All four notes share voice 2, so each
    // cuts off the one before.
    const int sound = SND_MARCH_1 + note;
    start_sound(SOUND_VOICE[sound], sound);
}
