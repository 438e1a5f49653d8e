// Stand-in until this module is built: links, does nothing.
#include "display/selectors.hpp"

void draw_missile(std::int32_t, std::int32_t, std::int32_t) {}
void draw_alien(std::int32_t, std::int32_t, std::int32_t) {}
void draw_saucer(std::int32_t, std::int32_t) {}
