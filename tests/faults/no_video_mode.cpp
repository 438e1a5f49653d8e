// The real program on a window system that refuses the window: SDL starts, but no video mode
// can be set. Linked with SDL_SetVideoMode wrapped onto the refusal below.
#include <SDL.h>

#include "shell/game_main.hpp"

extern "C" SDL_Surface* __wrap_SDL_SetVideoMode(int, int, int, Uint32) {
    SDL_SetError("no video mode of that size");
    return nullptr;
}

int main(int argc, char** argv) {
    const int status = game_main(argc, argv);
    SDL_Quit();
    return status;
}
