// Keyboard and up to two joysticks folded into pad words, and the quit request.
#pragma once
#include <cstdint>

constexpr std::uint32_t PAD_UP = 1;
constexpr std::uint32_t PAD_DOWN = 2;
constexpr std::uint32_t PAD_LEFT = 4;
constexpr std::uint32_t PAD_RIGHT = 8;
constexpr std::uint32_t PAD_FIRE = 16;
constexpr std::uint32_t PAD_ACTION_2 = 32;
constexpr std::uint32_t PAD_ACTION_3 = 64;
constexpr std::uint32_t PAD_ACTION_4 = 128;
constexpr std::uint32_t PAD_ACTION_5 = 256;
constexpr std::uint32_t PAD_ACTION_6 = 512;
constexpr std::uint32_t PAD_ALL_BITS = 1023;

constexpr int MAX_PADS = 2;
constexpr int AXIS_THRESHOLD = 20000;  // a stick counts as pushed strictly beyond this

struct PadState {
    std::uint32_t buttons;  // keys (pad 0 only) and joystick buttons held
    std::uint32_t axis;     // directions from the stick's axes 0 and 1
};

// Clears both pads, tells SDL to drop the events nothing reads, opens up to two joysticks.
void open_joysticks();
void close_joysticks();

// Reads every waiting event; clears the quit request first. Afterwards a key or button bit
// whose keys and buttons SDL reports up is let go, and so is a stick direction whose stick SDL
// reports back inside the threshold; nothing is set but by an event.
void poll_input();

// Pad 0's buttons and axis words together: what the game tests.
std::uint32_t player_buttons();
int quit_requested();
const PadState& pad_state(int pad);
