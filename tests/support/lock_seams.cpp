/*
 * Counts SDL's audio and surface lock calls on their way through. The audio wrappers copy the
 * mixer's channels at both ends of the locked stretch, and voices_equal can compare the two copies
 * to show whether a voice changed in between. The surface wrappers obey the mode set by
 * surface_lock_mode, which also starts their counts afresh.
 */
#include "support/lock_seams.hpp"

#include <SDL.h>

#include <cstring>

extern "C" void __real_SDL_LockAudio(void);
extern "C" void __real_SDL_UnlockAudio(void);
extern "C" int __real_SDL_LockSurface(SDL_Surface* surface);
extern "C" void __real_SDL_UnlockSurface(SDL_Surface* surface);

static AudioLockLog log_state = {};
static int held = 0;

extern "C" void __wrap_SDL_LockAudio(void) {
    __real_SDL_LockAudio();
    held += 1;
    log_state.locks += 1;
    // A lock taken inside another brings `held` to 2, and `deepest` stays 2 after both are let go.
    if (held > log_state.deepest) log_state.deepest = held;
    std::memcpy(log_state.at_lock, channels, sizeof channels);
}

extern "C" void __wrap_SDL_UnlockAudio(void) {
    // Copied before the real unlock, since after it the audio callback may run and move the voices
    // on.
    std::memcpy(log_state.at_unlock, channels, sizeof channels);
    log_state.unlocks += 1;
    held -= 1;
    __real_SDL_UnlockAudio();
}

// `held` is left alone, so a reset made inside a lock does not send the count to -1 at the
// matching unlock.
void audio_lock_log_reset() { log_state = AudioLockLog{}; }
const AudioLockLog& audio_lock_log() { return log_state; }

bool voices_equal(const SoundChannel* a, const SoundChannel* b) {
    for (int v = 0; v < VOICE_COUNT; ++v) {
        if (a[v].data != b[v].data || a[v].remaining != b[v].remaining ||
            a[v].length != b[v].length || a[v].loop != b[v].loop) {
            return false;
        }
    }
    return true;
}

static SurfaceLockMode lock_mode = SURFACE_LOCK_REAL;
static int lock_calls = 0;
static int unlock_calls = 0;

extern "C" int __wrap_SDL_LockSurface(SDL_Surface* surface) {
    lock_calls += 1;
    switch (lock_mode) {
    case SURFACE_LOCK_PRETEND_OK:
        return 0;
    case SURFACE_LOCK_PRETEND_FAIL:
        return -1;
    case SURFACE_LOCK_REAL:
        break;
    }
    return __real_SDL_LockSurface(surface);
}

extern "C" void __wrap_SDL_UnlockSurface(SDL_Surface* surface) {
    unlock_calls += 1;
    // A pretended lock never reached SDL, so its unlock must not either. The mode has to stay the
    // same between a lock and its unlock.
    if (lock_mode == SURFACE_LOCK_REAL) __real_SDL_UnlockSurface(surface);
}

void surface_lock_mode(SurfaceLockMode mode) {
    lock_mode = mode;
    lock_calls = 0;
    unlock_calls = 0;
}
int surface_lock_calls() { return lock_calls; }
int surface_unlock_calls() { return unlock_calls; }
