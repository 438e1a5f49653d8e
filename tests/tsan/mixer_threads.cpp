// The mixer under ThreadSanitizer: the main thread starts and stops sounds as the game does,
// as fast as it can, while SDL's real audio thread (dummy driver) runs the callback. Any race
// on the voices or the mix buffers is reported and fails the run.
//
// With MIZL_TSAN_UNLOCKED=1 the main thread also writes a voice without the audio lock, which
// must be reported: the check that this harness can see a race at all. Half of the bursts end
// on a stop that no other locked call follows, so a stop that forgot the lock is seen too.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        std::printf("SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (audio_open() != 0) {
        std::printf("audio_open failed: %s\n", SDL_GetError());
        return 1;
    }
    const bool unlocked = std::getenv("MIZL_TSAN_UNLOCKED") != nullptr;

    // Blocks are 250 ms; three seconds give the callback a dozen runs. Bursts of changes
    // alternate with pauses that let a callback run in between, so that each burst's first
    // access meets the callback's last one with no lock taken in between by the main thread.
    const Uint32 start = SDL_GetTicks();
    int flips = 0;
    int last_selector = -1;
    unsigned n = 0;
    unsigned rng = 12345;
    while (SDL_GetTicks() - start < 3000) {
        rng = rng * 1103515245u + 12345u;
        if (unlocked) channels[0].remaining = 0;
        const unsigned burst = 1 + (rng >> 16) % 50;
        for (unsigned b = 0; b < burst; ++b, ++n) {
            const int sound = static_cast<int>(n % SOUND_COUNT);
            start_sound(SOUND_VOICE[sound], sound);
            if (n % 7 == 0) play_march_note(static_cast<int>(n / 7 % 4));
            if (n % 13 == 0) {
                // The game-over screen: one start, then three stops, each under its own lock.
                start_sound(2, SND_GAME_OVER);
                stop_sound(0);
                stop_sound(1);
                stop_sound(3);
            }
        }
        SDL_LockAudio();
        if (ready_selector != last_selector) flips += 1;
        last_selector = ready_selector;
        SDL_UnlockAudio();
        if (n % 2 == 1) {
            // Half of the bursts end on a stop with no locked call after it, so the callback's
            // next read of the voice meets that stop's write and nothing else of this thread.
            stop_sound(static_cast<int>(rng >> 24) % VOICE_COUNT);
        }
        SDL_Delay((rng >> 8) % 300);
    }
    audio_close();
    SDL_Quit();
    std::printf("%u sound changes against %d blocks mixed\n", n, flips - 1);
    // Without callbacks there was nothing to race against.
    return flips > 4 ? 0 : 1;
}
