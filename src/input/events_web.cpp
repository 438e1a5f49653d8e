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

// A browser shows a gamepad to the page only once a button on it has been pressed there, which
// is mostly after the game has opened its joysticks at start-up. Such a pad, among the first
// two, is opened when it appears, and its events then reach poll_input as any joystick's do.
extern "C" EMSCRIPTEN_KEEPALIVE void web_gamepad_connected(int index) {
    if (index >= 0 && index < 2 && SDL_JoystickOpened(index) == 0) SDL_JoystickOpen(index);
}

EM_JS(void, web_watch_gamepads, (), {
    window.addEventListener('gamepadconnected', function(event) {
        _web_gamepad_connected(event.gamepad.index);
    });
});
