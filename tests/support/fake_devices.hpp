// The keyboard and joysticks as SDL itself sees them, behind the game's SDL_GetKeyState and
// joystick calls (-Wl,--wrap): the present state the input module settles its pads against.
// Two joysticks are attached. The push_ helpers of test_support.hpp set this state the way SDL
// does, before the event goes to the queue (and whether or not the queue takes it).
#pragma once

#include <SDL.h>

constexpr int FAKE_JOYSTICKS = 2;
constexpr int FAKE_JOY_BUTTONS = 12;
constexpr int FAKE_JOY_AXES = 3;

void fake_key_state(int sym, bool down);
// How many key symbols SDL's key table reaches: all of them (SDLK_LAST) unless a test says
// otherwise; -1 has SDL give no table at all.
void fake_key_table_size(int keys);
void fake_joy_button_state(int joystick, int button, bool down);
void fake_joy_axis_state(int joystick, int axis, int value);

// What SDL's own state holds after it has posted `e`: keys and joystick events of the
// attached joysticks change it, nothing else does.
void fake_state_follow(const SDL_Event& e);
