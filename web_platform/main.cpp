// The program's entry on a web page, in place of the desktop's src/shell/main.cpp. The game keeps its own main cycle: every frame's wait and
// every frame shown hand control to the browser for a moment (the build links with ASYNCIFY),
// so game_main runs as on the desktop and returns when the player quits. The page is told when
// the program runs and when it has ended; nothing of it is left running then.
#include <SDL.h>
#include <emscripten.h>

#include "shell/game_main.hpp"

EM_JS(void, web_program_state, (int ended, int status), {
    if (ended) {
        if (typeof Module.onProgramEnded === 'function') Module.onProgramEnded(status);
    } else if (typeof Module.onProgramRunning === 'function') {
        Module.onProgramRunning();
    }
});

int main(int argc, char** argv) {
    web_program_state(0, 0);
    const int status = game_main(argc, argv);
    SDL_Quit();
    web_program_state(1, status);
    return status;
}
