// Stand-in until this module is built: links, does nothing.
#include "display/text.hpp"

int push_glyph(std::int32_t, std::int32_t, std::int32_t) { return 0; }
int push_text(std::int32_t, std::int32_t, const char*) { return 0; }
void draw_number(std::int32_t, std::int32_t) {}
void draw_lives(std::int32_t) {}
void draw_playfield() {}
