// The input module's SDL calls on a web page.
//
// Supplies   SDL_EventState, which Emscripten's SDL lacks; SDL_GetKeyState, in place of its
//            own; SDL_NumJoysticks, SDL_JoystickOpen, SDL_JoystickNumButtons and
//            SDL_JoystickNumAxes in place of its own, since a browser shows a gamepad only once
//            it has been used.
// Keeps      Emscripten's SDL_PollEvent, its key and joystick events, SDL_JoystickGetButton,
//            SDL_JoystickGetAxis and SDL_JoystickClose.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

// The browser's event queue has no 128-event limit, so nothing can push a key release out of
// it; poll_input passes over the event types it does not read. Every type reads as enabled.
Uint8 SDL_EventState(Uint32 type, int state) {
    (void)type;
    (void)state;
    return SDL_ENABLE;
}

// Emscripten's key table is indexed by its own key codes, not by the key symbols its events
// carry (the arrows' symbols are above 2^30), so the game is given a table of no keys and the
// key events alone hold the keys. None of them is lost on the web: the queue drops nothing,
// and a page that loses the focus gets a release for every key still held.
Uint8* SDL_GetKeyState(int* numkeys) {
    static Uint8 no_keys[1] = {0};
    if (numkeys != nullptr) *numkeys = 0;
    return no_keys;
}

// A browser lists a gamepad only after one of its buttons has been pressed on the page, which
// is mostly after the game has opened its joysticks at start-up. So the page has two pad slots
// from the start: the game opens both, and each takes its pad's events and state once the pad
// appears. Until then a slot reads as a pad of the standard layout (17 buttons, 4 axes) with
// nothing pressed.
constexpr int PAD_SLOTS = 2;
constexpr int STANDARD_BUTTONS = 17;
constexpr int STANDARD_AXES = 4;

// SDL's joystick handles on the web are the pad's index + 1.
EM_JS(void, web_pad_follow, (int index), {
    var gamepad = SDL.getGamepad(index);
    if (gamepad) SDL.recordJoystickState(index + 1, gamepad);
    if (!Module.mizlPadSlots) {
        Module.mizlPadSlots = {};
        window.addEventListener('gamepadconnected', function(event) {
            var i = event.gamepad.index;
            if (Module.mizlPadSlots[i]) SDL.recordJoystickState(i + 1, event.gamepad);
        });
    }
    Module.mizlPadSlots[index] = true;
});

EM_JS(int, web_pad_count, (int index, int axes), {
    var gamepad = SDL.getGamepad(index);
    if (!gamepad) return -1;
    return axes ? gamepad.axes.length : gamepad.buttons.length;
});

int SDL_NumJoysticks() { return PAD_SLOTS; }

SDL_Joystick* SDL_JoystickOpen(int device_index) {
    if (device_index < 0 || device_index >= PAD_SLOTS) return nullptr;
    web_pad_follow(device_index);
    return reinterpret_cast<SDL_Joystick*>(static_cast<std::intptr_t>(device_index + 1));
}

int SDL_JoystickNumButtons(SDL_Joystick* joystick) {
    const int n = web_pad_count(static_cast<int>(reinterpret_cast<std::intptr_t>(joystick)) - 1, 0);
    return n < 0 ? STANDARD_BUTTONS : n;
}

int SDL_JoystickNumAxes(SDL_Joystick* joystick) {
    const int n = web_pad_count(static_cast<int>(reinterpret_cast<std::intptr_t>(joystick)) - 1, 1);
    return n < 0 ? STANDARD_AXES : n;
}
