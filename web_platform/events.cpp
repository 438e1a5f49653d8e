// The input module's SDL calls on a web page, with events.js, the page's side of them.
//
// Supplies   SDL_EventState, which Emscripten's SDL lacks; SDL_GetKeyState in place of its own,
//            whose table follows only the events the game has taken; SDL_PollEvent,
//            SDL_NumJoysticks, SDL_JoystickOpen, SDL_JoystickNumButtons, SDL_JoystickNumAxes,
//            SDL_JoystickGetButton and SDL_JoystickGetAxis in place of its own, which number
//            the pads by the browser's slots and buttons, not as the game's joysticks.
// Keeps      Emscripten's event queue (SDL.events, read by SDL.pollEvent), its key events, the
//            codes they carry (SDL.lookupKeyCodeForEvent), its axis scale
//            (SDL.joystickAxisValueConversion) and its SDL_JoystickClose: the parts of its SDL
//            object, as of Emscripten 3.1.6, that this file and events.js lean on.
// Leaves out Emscripten's own joystick events: no joystick of its own is ever opened, and the
//            joystick events come from events.js, onto the same queue.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

// Every type reads as enabled: poll_input passes over the ones it does not read. Emscripten's
// queue holds 10,000 events and drops the newest beyond, key releases too; the key table below
// lets go of those keys all the same.
Uint8 SDL_EventState(Uint32 type, int state) {
    (void)type;
    (void)state;
    return SDL_ENABLE;
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

// The codes the web's key events carry are the key symbols of Emscripten's SDL headers: a
// character's own code, or 1024 + the scan code for any other key (SDLK_UP is 1106), all below
// SDLK_LAST (1024 + 512 scan codes).
static Uint8 keys_down[SDLK_LAST];

EM_JS(void, web_read_keys, (Uint8* table, int size), {
    mizlWriteKeyTable(mizlKeys, HEAPU8, table, size);
});

// Which keys are down now, by the page's own key events (events.js): true also while the game
// reads no events, after a burst of them, and after the focus went elsewhere.
Uint8* SDL_GetKeyState(int* numkeys) {
    web_read_keys(keys_down, SDLK_LAST);
    if (numkeys != nullptr) *numkeys = SDLK_LAST;
    return keys_down;
}

// ---------------------------------------------------------------------------------------------
// Pads
// ---------------------------------------------------------------------------------------------

// A browser lists a gamepad only after one of its buttons has been pressed on the page, mostly
// after the game has opened its joysticks at start-up. So the game always finds two joysticks:
// joystick n is the n-th pad present whenever there is one, and shows nothing pressed and the
// sticks in the middle otherwise. Each counts as a standard pad's 17 buttons and 4 axes, since
// the pad behind it may change; what that pad lacks reads as up and centred.
constexpr int JOYSTICKS = 2;
constexpr int JOYSTICK_BUTTONS = 17;
constexpr int JOYSTICK_AXES = 4;

EM_JS(void, web_open_joystick, (int index), {
    mizlOpenJoystick(mizlPads, mizlBrowserPads(mizlPads, mizlPadSource), index);
});

EM_JS(int, web_joystick_button, (int index, int button), {
    return mizlPads.joysticks[index].buttons[button] ? 1 : 0;
});

EM_JS(int, web_joystick_axis, (int index, int axis), {
    return SDL.joystickAxisValueConversion(mizlPads.joysticks[index].axes[axis] || 0);
});

EM_JS(int, web_poll_event, (SDL_Event* event), {
    return mizlPollEvent(mizlPads, mizlPadSource, SDL, event, Module);
});

// SDL's joystick handles on the web are the joystick's index + 1.
static int joystick_index(SDL_Joystick* joystick) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(joystick)) - 1;
}

static bool is_joystick(int index) { return index >= 0 && index < JOYSTICKS; }

// The first call of a poll puts the pads' changes since the last poll ahead of the events the
// page queued, as joystick events (events.js).
int SDL_PollEvent(SDL_Event* event) { return web_poll_event(event); }

int SDL_NumJoysticks() { return JOYSTICKS; }

SDL_Joystick* SDL_JoystickOpen(int device_index) {
    if (!is_joystick(device_index)) return nullptr;
    web_open_joystick(device_index);
    return reinterpret_cast<SDL_Joystick*>(static_cast<std::intptr_t>(device_index + 1));
}

int SDL_JoystickNumButtons(SDL_Joystick* joystick) {
    return is_joystick(joystick_index(joystick)) ? JOYSTICK_BUTTONS : 0;
}

int SDL_JoystickNumAxes(SDL_Joystick* joystick) {
    return is_joystick(joystick_index(joystick)) ? JOYSTICK_AXES : 0;
}

// As of the last poll's events, as SDL's joystick state is.
Uint8 SDL_JoystickGetButton(SDL_Joystick* joystick, int button) {
    const int index = joystick_index(joystick);
    if (!is_joystick(index) || button < 0) return 0;
    return static_cast<Uint8>(web_joystick_button(index, button));
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis) {
    const int index = joystick_index(joystick);
    if (!is_joystick(index) || axis < 0) return 0;
    return static_cast<Sint16>(web_joystick_axis(index, axis));
}
