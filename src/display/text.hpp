// Characters, six-digit numbers, the lives count and the playfield frame with its score column.
#pragma once
#include <cstdint>

int push_glyph(std::int32_t x, std::int32_t y, std::int32_t code);
int push_text(std::int32_t x, std::int32_t y, const char* text);
void draw_number(std::int32_t value, std::int32_t y);
void draw_lives(std::int32_t lives);
void draw_playfield();
