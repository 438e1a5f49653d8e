// The desktop's sound device close. SDL_CloseAudio joins SDL's audio thread, and a sound server
// that stops answering (stopped, or hung on a wedged Bluetooth sink) leaves that thread waiting
// for ever in the driver, with the game's window frozen on the screen. So the close runs on a
// thread of its own and the shut-down waits for it a while only; a close that has not finished
// by then is left holding the audio thread, and the process ends around both.
#include "sound/sound_device.hpp"

#include <SDL.h>
#include <SDL_thread.h>

static SDL_sem* device_closed = nullptr;

static int close_device(void* unused) {
    (void)unused;
    SDL_CloseAudio();
    SDL_SemPost(device_closed);
    return 0;
}

bool close_sound_device(std::uint32_t wait_ms) {
    device_closed = SDL_CreateSemaphore(0);
    SDL_Thread* closer =
        device_closed != nullptr ? SDL_CreateThread(close_device, nullptr) : nullptr;
    if (closer == nullptr) {
        // No thread to be had: the close is made here, as SDL makes it.
        if (device_closed != nullptr) SDL_DestroySemaphore(device_closed);
        device_closed = nullptr;
        SDL_CloseAudio();
        return true;
    }
    if (SDL_SemWaitTimeout(device_closed, wait_ms) != 0) return false;
    SDL_WaitThread(closer, nullptr);
    SDL_DestroySemaphore(device_closed);
    device_closed = nullptr;
    return true;
}
