#include <SDL.h>

#include "shell/game_main.hpp"

int main(int argc, char** argv) {
    // SDL_Quit runs on the program's own ways out only: here, and in video_init when the start
    // fails. Not from an exit handler: when the X server goes away, Xlib ends the process with
    // exit(1), and SDL2 under sdl12-compat, shut down then, spins for ever on the dead
    // connection.
    const int status = game_main(argc, argv);
    SDL_Quit();
    return status;
}
