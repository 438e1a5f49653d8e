// The web page's sound device close: Web Audio has no thread of SDL's to hang, and a page has no
// threads to close it on, so the device is closed at once.
#include "sound/sound_device.hpp"

#include <SDL.h>

bool close_sound_device(std::uint32_t wait_ms) {
    (void)wait_ms;
    SDL_CloseAudio();
    return true;
}
