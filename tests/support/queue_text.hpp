// The draw queue read as text, one line a command ("fill 24,1243 4x8 grey 0",
// "sprite 24,1243 4x8 SPR_BUNKER"), so a suite can compare what was drawn with a list and a
// failure shows both lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/draw_queue.hpp"

std::string command_text(const DrawCommand& command);

// Takes every waiting command off the queue, oldest first.
std::vector<std::string> take_queue_text();

std::string fill_text(int x, int y, int w, int h, int grey);
std::string sprite_text(int x, int y, int w, int h, const std::uint8_t* pixels);

// What one call of a selector queues, taken from an empty queue: whatever the art draws for
// that frame, or nothing while it draws nothing.
std::vector<std::string> alien_text(int x, int y, int frame);
std::vector<std::string> missile_text(int x, int y, int frame);
