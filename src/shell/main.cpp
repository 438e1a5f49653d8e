#include <SDL.h>

#include <cstdlib>

#include "shell/game_main.hpp"

int main(int argc, char** argv) {
    // SDL_Quit runs on every way out, the exit after a failed start-up included.
    std::atexit(SDL_Quit);
    return game_main(argc, argv);
}
