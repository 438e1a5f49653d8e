// The test programs link SDL's audio-lock and surface-lock calls through these wrappers
// (-Wl,--wrap), so a test can see which voice changes were made under the audio lock and can
// make a surface refuse to be locked.
#pragma once
#include "sound/mixer.hpp"

// Every SDL_LockAudio/SDL_UnlockAudio pair since the last reset, with the voices as they were
// when the lock was taken and when it was let go. Only the last pair's voices are kept.
struct AudioLockLog {
    int locks;
    int unlocks;
    int deepest;  // how many locks were held at once, at most
    SoundChannel at_lock[VOICE_COUNT];
    SoundChannel at_unlock[VOICE_COUNT];
};
void audio_lock_log_reset();
const AudioLockLog& audio_lock_log();
bool voices_equal(const SoundChannel* a, const SoundChannel* b);

// How SDL_LockSurface answers: as SDL does, or pretending for a surface that only claims to
// need the lock (the test sets SDL_RLEACCEL on it), with success or with failure.
enum SurfaceLockMode { SURFACE_LOCK_REAL, SURFACE_LOCK_PRETEND_OK, SURFACE_LOCK_PRETEND_FAIL };
void surface_lock_mode(SurfaceLockMode mode);
int surface_lock_calls();
int surface_unlock_calls();
