// SDL calls that Emscripten's SDL lacks, for the input module, and the pads that a browser
// shows only once they have been used.
#include <SDL.h>
#include <emscripten.h>

// The browser's event queue has no 128-event limit, so nothing can push a key release out of
// it; poll_input passes over the event types it does not read. Every type reads as enabled.
Uint8 SDL_EventState(Uint32 type, int state) {
    (void)type;
    (void)state;
    return SDL_ENABLE;
}
