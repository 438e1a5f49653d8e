// The bunker row: two rows of 4 x 8 blocks, broken one at a time, with damage drawn on the
// standing neighbours that face each hole.
#include "play/bunkers.hpp"

#include "display/draw_queue.hpp"
#include "display/sprites.hpp"

BunkerBlock bunker_blocks[BUNKER_BLOCK_COUNT];

constexpr int BLOCK_W = 4;
constexpr int BLOCK_H = 8;
constexpr int BLOCKS_PER_BUNKER = 6;

static void draw_block(const BunkerBlock& block, const std::uint8_t* picture) {
    push_sprite(block.x, block.y, BLOCK_W, BLOCK_H, picture);
}

void bunkers_reset() {
    for (int i = 0; i < BUNKER_BLOCK_COUNT; ++i) {
        const int row = i / BLOCKS_PER_ROW;
        const int in_row = i % BLOCKS_PER_ROW;
        BunkerBlock& block = bunker_blocks[i];
        block.x = static_cast<std::int16_t>(
            bunker_block_x(in_row / BLOCKS_PER_BUNKER, in_row % BLOCKS_PER_BUNKER));
        block.y = static_cast<std::int16_t>(BUNKER_TOP_Y + BLOCK_H * row);
        block.alive = 1;
        draw_block(block, SPR_BUNKER);
    }
}

// The rows answer for points one pixel lower than they are drawn: the top row for the band's
// first eight lines, which include the bottom row's first pixel line.
int bunker_hit_test(std::int32_t x, std::int32_t y) {
    if (y < BUNKER_BAND_TOP || y > BUNKER_BAND_BOTTOM) {
        return 0;
    }
    const int first = y < BUNKER_TOP_ROW_BELOW ? 0 : BLOCKS_PER_ROW;
    int hit = 0;
    for (int i = first; i < first + BLOCKS_PER_ROW; ++i) {
        const BunkerBlock& block = bunker_blocks[i];
        if (block.alive && block.x <= x && x < block.x + BLOCK_W) {
            bunker_break(i);
            hit = 1;
        }
    }
    return hit;
}

void bunker_break(int index) {
    BunkerBlock& block = bunker_blocks[index];
    block.alive = 0;
    push_fill(block.x, block.y, BLOCK_W, BLOCK_H, 0);

    if (index >= BLOCKS_PER_ROW) {
        if (bunker_blocks[index - BLOCKS_PER_ROW].alive) {
            draw_block(bunker_blocks[index - BLOCKS_PER_ROW], SPR_BUNKER_DMG_BOTTOM);
        }
    } else if (bunker_blocks[index + BLOCKS_PER_ROW].alive) {
        draw_block(bunker_blocks[index + BLOCKS_PER_ROW], SPR_BUNKER_DMG_TOP);
    }
    // Columns 0 and 5 are the bunker's edges: the gap to the next bunker is never bitten.
    const int col = index % BLOCKS_PER_BUNKER;
    if (col != 0 && bunker_blocks[index - 1].alive) {
        draw_block(bunker_blocks[index - 1], SPR_BUNKER_DMG_RIGHT);
    }
    if (col != BLOCKS_PER_BUNKER - 1 && bunker_blocks[index + 1].alive) {
        draw_block(bunker_blocks[index + 1], SPR_BUNKER_DMG_LEFT);
    }
}
