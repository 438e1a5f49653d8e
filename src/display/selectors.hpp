// The animated objects drawn by frame number; a frame outside a table draws nothing.
#pragma once
#include <cstdint>

void draw_missile(std::int32_t x, std::int32_t y, std::int32_t frame);  // shot and bombs, 3 x 8
void draw_alien(std::int32_t x, std::int32_t y, std::int32_t frame);
void draw_saucer(std::int32_t x, std::int32_t frame);  // at the saucer's own row, saucer.saucer_y
