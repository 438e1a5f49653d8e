// Stand-in until this module is built: links, does nothing.
#include "play/saucer.hpp"

SaucerState saucer;
void saucer_reset() {}
void saucer_update() {}
int saucer_hit_test(std::int32_t, std::int32_t) { return 0; }
