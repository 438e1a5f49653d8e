/*
 * Holds key and joystick state in static memory, which starts with everything released and the
 * axes at 0. The fake_ setters write it, directly or from an event through fake_state_follow, and
 * the __wrap_ functions answer SDL's state queries from it. Nothing here clears it, so a key stays
 * down until a setter releases it.
 */
#include "support/fake_devices.hpp"

namespace {

Uint8 keys[SDLK_LAST];
int key_table_size = SDLK_LAST;

struct FakeStick {
    Uint8 buttons[FAKE_JOY_BUTTONS];
    Sint16 axes[FAKE_JOY_AXES];
};
FakeStick sticks[FAKE_JOYSTICKS];

// A handle is just the address of an entry in sticks, so it is compared and never dereferenced as
// an SDL_Joystick. Null or a foreign handle matches nothing, and the queries then answer 0.
FakeStick* stick_of(SDL_Joystick* handle) {
    for (FakeStick& s : sticks) {
        if (reinterpret_cast<SDL_Joystick*>(&s) == handle) return &s;
    }
    return nullptr;
}

}  // namespace

// Hands out the live array, so a pointer kept by the caller sees later key changes.
extern "C" Uint8* __wrap_SDL_GetKeyState(int* numkeys) {
    if (key_table_size < 0) return nullptr;
    if (numkeys != nullptr) *numkeys = key_table_size;
    return keys;
}

extern "C" int __wrap_SDL_NumJoysticks(void) { return FAKE_JOYSTICKS; }

extern "C" SDL_Joystick* __wrap_SDL_JoystickOpen(int index) {
    if (index < 0 || index >= FAKE_JOYSTICKS) return nullptr;
    return reinterpret_cast<SDL_Joystick*>(&sticks[index]);
}

// Button and axis state survives a close, and reopening the index gives the same handle.
extern "C" void __wrap_SDL_JoystickClose(SDL_Joystick*) {}

extern "C" int __wrap_SDL_JoystickNumButtons(SDL_Joystick* handle) {
    return stick_of(handle) != nullptr ? FAKE_JOY_BUTTONS : 0;
}

extern "C" int __wrap_SDL_JoystickNumAxes(SDL_Joystick* handle) {
    return stick_of(handle) != nullptr ? FAKE_JOY_AXES : 0;
}

extern "C" Uint8 __wrap_SDL_JoystickGetButton(SDL_Joystick* handle, int button) {
    const FakeStick* s = stick_of(handle);
    return s != nullptr && button >= 0 && button < FAKE_JOY_BUTTONS ? s->buttons[button] : 0;
}

extern "C" Sint16 __wrap_SDL_JoystickGetAxis(SDL_Joystick* handle, int axis) {
    const FakeStick* s = stick_of(handle);
    return s != nullptr && axis >= 0 && axis < FAKE_JOY_AXES ? s->axes[axis] : 0;
}

void fake_key_state(int sym, bool down) {
    if (sym >= 0 && sym < SDLK_LAST) keys[sym] = down ? SDL_PRESSED : SDL_RELEASED;
}

// Changes only the reported count: keys at or past it keep their state in the array.
void fake_key_table_size(int size) {
    key_table_size = size < 0 ? -1 : size > SDLK_LAST ? SDLK_LAST : size;
}

void fake_joy_button_state(int joystick, int button, bool down) {
    if (joystick >= 0 && joystick < FAKE_JOYSTICKS && button >= 0 && button < FAKE_JOY_BUTTONS) {
        sticks[joystick].buttons[button] = down ? SDL_PRESSED : SDL_RELEASED;
    }
}

void fake_joy_axis_state(int joystick, int axis, int value) {
    if (joystick >= 0 && joystick < FAKE_JOYSTICKS && axis >= 0 && axis < FAKE_JOY_AXES) {
        sticks[joystick].axes[axis] = static_cast<Sint16>(value);
    }
}

void fake_state_follow(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        fake_key_state(e.key.keysym.sym, e.type == SDL_KEYDOWN);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        fake_joy_button_state(e.jbutton.which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_JOYAXISMOTION:
        fake_joy_axis_state(e.jaxis.which, e.jaxis.axis, e.jaxis.value);
        break;
    default:
        break;
    }
}
