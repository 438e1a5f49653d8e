// Bunkers: the layout, the band and rows a point is tested in, and the damage pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "play/bunkers.hpp"
#include "support/queue_text.hpp"
#include "support/test_support.hpp"

namespace {

// Blocks in one row across all bunkers, so i + N is the block right below top-row block i.
constexpr int N = BLOCKS_PER_ROW;

// Block index of row (0 top, 1 bottom), bunker and column within it.
int block(int row, int bunker, int col) { return row * N + 6 * bunker + col; }

// Takes the position from bunker_blocks itself, as picture_on does, so tests using them check
// pictures and order; the coordinates are checked in the reset test.
std::string fill_of(int i) {
    return fill_text(bunker_blocks[i].x, bunker_blocks[i].y, 4, 8, 0);
}

std::string picture_on(int i, const std::uint8_t* pixels) {
    return sprite_text(bunker_blocks[i].x, bunker_blocks[i].y, 4, 8, pixels);
}

class Bunkers : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset queues a sprite for every block, which would otherwise lead the lists the
        // tests compare.
        bunkers_reset();
        discard_queue();
    }
};

TEST_F(Bunkers, ResetLaysOutAndDrawsEveryBlockInIndexOrder) {
    // SetUp has already made every block whole, so one is broken here to show that the reset
    // revives it.
    bunker_blocks[block(1, 3, 2)].alive = 0;
    bunkers_reset();
    const std::vector<std::string> drawn = take_queue_text();
    // Stops the test on a wrong count, since drawn is indexed by block number below.
    ASSERT_EQ(drawn.size(), static_cast<size_t>(2 * N));
    for (int row = 0; row < 2; ++row) {
        for (int b = 0; b < BUNKER_COUNT; ++b) {
            for (int col = 0; col < 6; ++col) {
                const int i = block(row, b, col);
                // Column 2 of bunker 1 starts at 24 + 56 + 8 = 88. Six columns of 4 make a bunker
                // 24 wide, with a gap of 32 before the next.
                const int x = 24 + 56 * b + 4 * col;
                const int y = SCREEN_H - 57 + 8 * row;
                EXPECT_EQ(bunker_blocks[i].x, x) << i;
                EXPECT_EQ(bunker_blocks[i].y, y) << i;
                EXPECT_EQ(bunker_blocks[i].alive, 1) << i;
                EXPECT_EQ(drawn[i], sprite_text(x, y, 4, 8, SPR_BUNKER));
            }
        }
    }
    // The last bunker's right edge stays left of the score column.
    EXPECT_EQ(bunker_blocks[2 * N - 1].x + 4, 24 + 56 * (BUNKER_COUNT - 1) + 24);
    EXPECT_LT(bunker_blocks[2 * N - 1].x + 4, SCREEN_W - 80);
}

// The top row is drawn from SCREEN_H - 57 but answers from SCREEN_H - 56 to SCREEN_H - 49;
// the bottom row answers from SCREEN_H - 48 to SCREEN_H - 42.
TEST_F(Bunkers, BandAndRowChoice) {
    struct Case {
        int dy;  // y = SCREEN_H - dy
        int row;  // -1: nothing broken
    };
    // Pairs of neighbouring rows pin each border: 57 and 56 the top of the band, 49 and 48 the
    // change of row, 42 and 41 the bottom.
    const Case cases[] = {{58, -1}, {57, -1}, {56, 0}, {53, 0}, {49, 0},
                          {48, 1},  {45, 1},  {42, 1}, {41, -1}, {30, -1}};
    for (const Case& c : cases) {
        bunkers_reset();
        discard_queue();
        // Offset 9 into bunker 7 falls in column 2, which covers offsets 8 to 11.
        const int hit = bunker_hit_test(24 + 56 * 7 + 9, SCREEN_H - c.dy);
        EXPECT_EQ(hit, c.row >= 0 ? 1 : 0) << "y = SCREEN_H - " << c.dy;
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(bunker_blocks[block(row, 7, 2)].alive, c.row == row ? 0 : 1)
                << "y = SCREEN_H - " << c.dy << ", row " << row;
        }
        // A miss must leave the queue empty as well as the blocks whole.
        if (c.row < 0) {
            EXPECT_TRUE(take_queue_text().empty());
        }
    }
}

// A block owns its left edge but not its right one: offset 3 still breaks column 0, offset 4
// breaks column 1, and offset 24 is already in the gap.
TEST_F(Bunkers, BlockTestIsHalfOpen) {
    struct Case {
        int dx;      // x = bunker 1's left edge + dx
        int broken;  // block index, -1 for none
    };
    const int left = 24 + 56;
    const Case cases[] = {{-1, -1},  {0, block(0, 1, 0)},  {3, block(0, 1, 0)},
                          {4, block(0, 1, 1)}, {23, block(0, 1, 5)}, {24, -1},
                          {55, -1},  {56, block(0, 2, 0)}};
    for (const Case& c : cases) {
        bunkers_reset();
        discard_queue();
        // SCREEN_H - 52 lies among the rows the top blocks answer for, so every expected block is
        // in row 0.
        EXPECT_EQ(bunker_hit_test(left + c.dx, SCREEN_H - 52), c.broken >= 0 ? 1 : 0) << c.dx;
        // Looks at every block, so a hit that also broke a second one would show.
        for (int i = 0; i < 2 * N; ++i) {
            EXPECT_EQ(bunker_blocks[i].alive, i == c.broken ? 0 : 1) << "dx " << c.dx;
        }
    }
}

TEST_F(Bunkers, BrokenBlockStopsNothing) {
    const int i = block(1, 0, 0);
    ASSERT_EQ(bunker_hit_test(bunker_blocks[i].x, SCREEN_H - 44), 1);
    discard_queue();
    // Two columns further right is still the same block, now a hole, so the point passes through.
    EXPECT_EQ(bunker_hit_test(bunker_blocks[i].x + 2, SCREEN_H - 44), 0);
    EXPECT_TRUE(take_queue_text().empty());
}

// The damage each standing neighbour gets, and the gap to the next bunker left alone.
TEST_F(Bunkers, BreakDrawsDamageOnStandingNeighboursWithinTheBunker) {
    struct Case {
        const char* what;
        int broken;
        // A function instead of a ready list, because the expected text is built from the block
        // index after the reset.
        std::vector<std::string> (*expected)(int);
    };
    // The lists are compared in order: the hole first, then the block above or below, then left,
    // then right. Each damage picture is named for the neighbour's side that faces the hole, so
    // the block below gets TOP and the one to the right gets LEFT.
    const Case cases[] = {
        {"top-left corner", block(0, 4, 0),
         [](int i) {
             return std::vector<std::string>{fill_of(i), picture_on(i + N, SPR_BUNKER_DMG_TOP),
                                             picture_on(i + 1, SPR_BUNKER_DMG_LEFT)};
         }},
        {"top-right corner", block(0, 4, 5),
         [](int i) {
             // Block i + 1 follows in the array but belongs to bunker 5, so no LEFT picture may
             // appear.
             return std::vector<std::string>{fill_of(i), picture_on(i + N, SPR_BUNKER_DMG_TOP),
                                             picture_on(i - 1, SPR_BUNKER_DMG_RIGHT)};
         }},
        {"bottom middle", block(1, 4, 2),
         [](int i) {
             return std::vector<std::string>{fill_of(i), picture_on(i - N, SPR_BUNKER_DMG_BOTTOM),
                                             picture_on(i - 1, SPR_BUNKER_DMG_RIGHT),
                                             picture_on(i + 1, SPR_BUNKER_DMG_LEFT)};
         }},
        {"last bunker's bottom-right corner", block(1, BUNKER_COUNT - 1, 5),
         [](int i) {
             // This is block 2 * N - 1, the last of the array; i + 1 would lie past its end.
             return std::vector<std::string>{fill_of(i), picture_on(i - N, SPR_BUNKER_DMG_BOTTOM),
                                             picture_on(i - 1, SPR_BUNKER_DMG_RIGHT)};
         }},
    };
    for (const Case& c : cases) {
        bunkers_reset();
        discard_queue();
        bunker_break(c.broken);
        EXPECT_EQ(take_queue_text(), c.expected(c.broken)) << c.what;
        EXPECT_EQ(bunker_blocks[c.broken].alive, 0) << c.what;
    }
}

TEST_F(Bunkers, BreakAmongBrokenNeighboursDrawsOnlyTheHole) {
    const int i = block(0, 2, 3);
    // Clearing the flags by hand queues nothing, so the list below holds only what the one break
    // draws.
    bunker_blocks[i - 1].alive = 0;
    bunker_blocks[i + 1].alive = 0;
    bunker_blocks[i + N].alive = 0;
    bunker_break(i);
    EXPECT_EQ(take_queue_text(), std::vector<std::string>{fill_of(i)});
}

// Sprites are opaque: the last damage picture on a block is all that shows of it.
TEST_F(Bunkers, LaterDamageReplacesEarlierOnScreen) {
    const int below = block(1, 5, 3);
    bunker_break(below - N);  // its upper neighbour
    bunker_break(below + 1);  // its right neighbour
    // The closing space ends the y value, so a longer number starting with the same digits cannot
    // match. Starting with "sprite" keeps fills out.
    const std::string place = "sprite " + std::to_string(bunker_blocks[below].x) + "," +
                              std::to_string(bunker_blocks[below].y) + " ";
    std::vector<std::string> on_block;
    for (const std::string& line : take_queue_text()) {
        // Searching back from position 0 makes this a test for a prefix.
        if (line.rfind(place, 0) == 0) on_block.push_back(line);
    }
    EXPECT_EQ(on_block, (std::vector<std::string>{picture_on(below, SPR_BUNKER_DMG_TOP),
                                                  picture_on(below, SPR_BUNKER_DMG_RIGHT)}));
    // Damage changes only the picture; the block itself still stands.
    EXPECT_EQ(bunker_blocks[below].alive, 1);
}

TEST_F(Bunkers, ResetMakesEveryBlockWhole) {
    // Every third index breaks columns 0 and 3 of each bunker in both rows, block 0 among them.
    for (int i = 0; i < 2 * N; i += 3) bunker_break(i);
    bunkers_reset();
    for (int i = 0; i < 2 * N; ++i) ASSERT_EQ(bunker_blocks[i].alive, 1) << i;
    // The first column and first answering row of block 0, broken above, so a hit shows that it
    // stops things again.
    EXPECT_EQ(bunker_hit_test(24, SCREEN_H - 56), 1);
}

}  // namespace
