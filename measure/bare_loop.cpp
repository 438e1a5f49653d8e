// The least a program can do to show a frame: a bare SDL 1.2 loop that opens a window of the
// build profile's size, changes a small patch of it and hands the whole window to the display,
// at the game's 16 ms pace. measure/frame_rate.sh measures it beside the game.
//
//   bare_loop_<profile> [frames] [--full]
//
// frames: how many frames to show before quitting (0, the default, runs until Escape or the
// window is closed). --full fills the whole window each frame instead of a patch.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build_profile.hpp"

namespace {

constexpr Uint32 PACE_MS = 16;  // the game's frame pace
constexpr int PATCH = 16;

bool quit_seen() {
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) quit = true;
    }
    return quit;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 0;
    bool full = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            full = true;
        } else {
            frames = std::strtol(argv[i], nullptr, 10);
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    SDL_Surface* screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, 0);
    if (screen == nullptr) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }

    Uint32 last = SDL_GetTicks();
    for (long frame = 0; frames == 0 || frame < frames; ++frame) {
        // The same pacing rule as the game's presenter.
        const Uint32 elapsed = SDL_GetTicks() - last;
        if (elapsed < PACE_MS) SDL_Delay(PACE_MS - elapsed);
        last = SDL_GetTicks();

        const Uint32 grey = static_cast<Uint32>(frame & 255) * 0x010101u + 0xFF000000u;
        if (full) {
            SDL_FillRect(screen, nullptr, grey);
        } else {
            SDL_Rect patch{static_cast<Sint16>(frame % (SCREEN_W - PATCH)), 0, PATCH, PATCH};
            SDL_FillRect(screen, &patch, grey);
        }
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        if (quit_seen()) break;
    }
    SDL_FreeSurface(screen);
    return 0;
}
