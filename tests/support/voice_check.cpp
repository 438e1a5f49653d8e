/*
 * Tells which catalog sound a voice holds by matching its sample pointer against the sound table,
 * lowest index first; blanked voices match nothing.
 */
#include "support/voice_check.hpp"

#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

void voices_clear() {
    sound_catalog_bind();
    for (SoundChannel& c : channels) c = SoundChannel{nullptr, 0, 0, 0};
}

int sound_on(int voice) {
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        if (channels[voice].data != nullptr && channels[voice].data == sound_table[sound].samples) {
            return sound;
        }
    }
    return -1;
}
