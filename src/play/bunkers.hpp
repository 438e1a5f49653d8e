// The long row of bunkers: 4 x 8 blocks that shots, bombs and marching aliens break one by one.
#pragma once
#include <cstdint>

#include "build_profile.hpp"

struct BunkerBlock {
    std::int16_t x;
    std::int16_t y;
    std::uint8_t alive;
};

// Index: row (0 top, 1 bottom) x BLOCKS_PER_ROW + 6 x bunker + column within the bunker.
extern BunkerBlock bunker_blocks[BUNKER_BLOCK_COUNT];

void bunkers_reset();
int bunker_hit_test(std::int32_t x, std::int32_t y);
void bunker_break(int index);
