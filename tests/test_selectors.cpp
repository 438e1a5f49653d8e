// The selectors: which picture, or which black erase, each frame number draws, and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/selectors.hpp"
#include "display/sprites.hpp"
#include "play/saucer.hpp"
#include "support/queue_text.hpp"
#include "support/test_support.hpp"

namespace {

using Lines = std::vector<std::string>;

Lines saucer_text(int x, int frame) {
    discard_queue();
    draw_saucer(x, frame);
    return take_queue_text();
}

struct FrameCase {
    int frame;
    Lines drawn;
};

}  // namespace

TEST(Selectors, MissileFrames) {
    const FrameCase cases[] = {
        {-1, {}},
        {0, {fill_text(30, 40, 3, 8, 0)}},
        {1, {sprite_text(30, 40, 3, 8, SPR_SHOT)}},
        {2, {sprite_text(30, 40, 3, 8, SPR_BOMB)}},
        {3, {sprite_text(30, 40, 3, 8, SPR_BOMB)}},
        {4, {sprite_text(30, 40, 3, 8, SPR_BOMB_ZIGZAG)}},
        {5, {sprite_text(30, 40, 3, 8, SPR_BOMB)}},
        {6, {}},
    };
    for (const FrameCase& c : cases) EXPECT_EQ(missile_text(30, 40, c.frame), c.drawn) << c.frame;
}

// Each kind's erase frame covers exactly the rectangle of that kind's two poses.
TEST(Selectors, AlienFrames) {
    const FrameCase cases[] = {
        {-1, {}},
        {0, {fill_text(100, 76, 12, 8, 0)}},
        {1, {sprite_text(100, 76, 12, 8, SPR_ALIEN1_A)}},
        {2, {sprite_text(100, 76, 12, 8, SPR_ALIEN1_B)}},
        {3, {fill_text(100, 76, 10, 8, 0)}},
        {4, {sprite_text(100, 76, 10, 8, SPR_ALIEN2_A)}},
        {5, {sprite_text(100, 76, 10, 8, SPR_ALIEN2_B)}},
        {6, {fill_text(100, 76, 8, 8, 0)}},
        {7, {sprite_text(100, 76, 8, 8, SPR_ALIEN3_A)}},
        {8, {sprite_text(100, 76, 8, 8, SPR_ALIEN3_B)}},
        {9, {fill_text(100, 76, 8, 8, 0)}},
        {10, {sprite_text(100, 76, 8, 8, SPR_EXPLOSION)}},
        {11, {}},
        {1000, {}},
    };
    for (const FrameCase& c : cases) EXPECT_EQ(alien_text(100, 76, c.frame), c.drawn) << c.frame;
}

// The saucer is drawn on its own row, whatever row that is; its erase after a hit covers only
// the explosion's square at x.
TEST(Selectors, SaucerFramesAtTheSaucersRow) {
    const int saved_y = saucer.saucer_y;
    for (int row : {16, 40}) {
        saucer.saucer_y = row;
        const FrameCase cases[] = {
            {-1, {}},
            {0, {fill_text(200, row, 16, 8, 0)}},
            {1, {sprite_text(200, row, 16, 8, SPR_SAUCER_A)}},
            {2, {sprite_text(200, row, 16, 8, SPR_SAUCER_B)}},
            {3, {fill_text(200, row, 8, 8, 0)}},
            {4, {sprite_text(200, row, 8, 8, SPR_EXPLOSION)}},
            {5, {}},
        };
        for (const FrameCase& c : cases)
            EXPECT_EQ(saucer_text(200, c.frame), c.drawn) << "row " << row << " frame " << c.frame;
    }
    saucer.saucer_y = saved_y;
}
