// Stand-in until this module is built: links, does nothing.
#include "play/bunkers.hpp"

BunkerBlock bunker_blocks[BUNKER_BLOCK_COUNT];
void bunkers_reset() {}
int bunker_hit_test(std::int32_t, std::int32_t) { return 0; }
void bunker_break(int) {}
