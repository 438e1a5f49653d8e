// Small fixtures shared by the unit suites: the queue as a list, window pixels, real events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/draw_queue.hpp"

// Takes every waiting command off the queue, oldest first, without painting.
std::vector<DrawCommand> take_queue();

// Empties the queue and the window's event queue; pads keep their state.
void discard_queue();

// The 32-bit word of the window's pixel memory at (x, y).
std::uint32_t window_pixel(int x, int y);

// Real SDL events, read by the next poll_input. Like SDL, each first sets the key table or
// joystick state it stands for (fake_devices.hpp), also when the full queue drops it.
void push_key(int sym, bool down);
void push_joy_axis(int joystick, int axis, int value);
void push_joy_button(int joystick, int button, bool down);
void push_quit();

// Releases every key and button the game knows, and polls, so the pads start clear.
void release_all_input();

// The whole of a file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path);
