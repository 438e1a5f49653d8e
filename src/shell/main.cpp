#include <SDL.h>

#include "shell/game_main.hpp"
#include "sound/mixer.hpp"

int main(int argc, char** argv) {
    // SDL_Quit runs on the program's own ways out only: here, and in video_init when the start
    // fails. Not from an exit handler: when the X server goes away, Xlib ends the process with
    // exit(1), and SDL2 under sdl12-compat, shut down then, spins for ever on the dead
    // connection.
    const int status = game_main(argc, argv);
    if (audio_left_open()) {
        // The sound device would not close, its audio thread held by a sound server that no
        // longer answers: SDL_Quit would wait for that thread for ever. The rest of SDL is shut
        // down, and the process ends with the thread.
        SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    } else {
        SDL_Quit();
    }
    return status;
}
