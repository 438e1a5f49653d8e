// The saucer: its waits, passes, hit box, explosion and what a hit pays.
#include <gtest/gtest.h>

#include <algorithm>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "play/cannon.hpp"
#include "play/saucer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/play_fixture.hpp"
#include "support/test_support.hpp"

namespace {

class Saucer : public ::testing::Test {
protected:
    void SetUp() override { clear_field(); }
    void TearDown() override { clear_field(); }
};

// A saucer in the middle of a rightward pass, at centre column x.
static void flying_at(std::int32_t x) {
    saucer = SaucerState{x, 0, 1000, 0, 0, 16};
}

// Updates until a pass is under way; the number of updates it took.
static int frames_until_pass() {
    int frames = 0;
    while (saucer.saucer_travel == 0 && frames < 100000) {
        saucer_update();
        frames += 1;
    }
    return frames;
}

TEST_F(Saucer, FirstPassBegins240FramesAfterResetWhateverTheLastGameLeft) {
    const SaucerState left_behind[] = {
        {700, 0, 900, 0, 1, 16},         // flying
        {700, 0, 900, 45, 0, 16},        // exploding
        {SAUCER_PARKED_X, 1500, 0, 0, 0, 16},  // waiting long
    };
    for (const SaucerState& s : left_behind) {
        saucer = s;
        saucer_reset();
        for (int frame = 1; frame < 240; ++frame) saucer_update();
        EXPECT_EQ(saucer.saucer_travel, 0);
        EXPECT_EQ(saucer.saucer_x, SAUCER_PARKED_X);
        EXPECT_TRUE(take_queue().empty());

        saucer_update();  // the pass begins and makes its first step in the same update
        EXPECT_EQ(saucer.saucer_travel, SAUCER_PASS_STEPS - 1);
        EXPECT_EQ(saucer.saucer_x, SAUCER_RIGHTWARD_START_X + 1);
        const auto q = take_queue();
        EXPECT_TRUE(has_fill(q, 0, 16, 16, 8));
        EXPECT_TRUE(has_sprite(q, SPR_SAUCER_A, 1, 16));
    }
}

TEST_F(Saucer, WaitAfterAPassOrAnExplosionFollowsShotsFired) {
    const std::int32_t waits[6] = {250, 500, 250, 500, 1000, 1500};
    for (int fired = 0; fired < 12; ++fired) {
        shots_fired = fired;

        flying_at(600);
        saucer.saucer_travel = 1;  // its last step
        saucer_update();
        EXPECT_EQ(saucer.saucer_x, SAUCER_PARKED_X);
        EXPECT_EQ(saucer.saucer_wait, waits[fired % 6]) << "after a pass, fired " << fired;
        const auto q = take_queue();
        ASSERT_EQ(q.size(), 1u);  // erased, not drawn again
        EXPECT_TRUE(has_fill(q, 592, 16, 16, 8));
        EXPECT_EQ(saucer_hit_test(601, 20), 0);  // gone before the next frame's shot
        EXPECT_EQ(frames_until_pass(), waits[fired % 6]);

        flying_at(600);
        saucer.saucer_explosion = 1;
        saucer_update();
        EXPECT_EQ(saucer.saucer_wait, waits[fired % 6]) << "after an explosion, fired " << fired;
        discard_queue();
    }
}

TEST_F(Saucer, DirectionFollowsTheParityOfShotsFiredWhenThePassBegins) {
    struct Case {
        std::int32_t fired;
        std::int32_t leftward;
        std::int32_t start_x;
    };
    const Case cases[] = {
        {0, 0, SAUCER_RIGHTWARD_START_X},
        {1, 1, SAUCER_LEFTWARD_START_X},
        {4, 0, SAUCER_RIGHTWARD_START_X},
        {7, 1, SAUCER_LEFTWARD_START_X},
    };
    for (const Case& c : cases) {
        shots_fired = c.fired;
        saucer = SaucerState{SAUCER_PARKED_X, 1, 0, 0, 0, 0};
        saucer_update();
        EXPECT_EQ(saucer.saucer_leftward, c.leftward);
        EXPECT_EQ(saucer.saucer_y, 16);
        const std::int32_t step = c.leftward ? -1 : 1;
        EXPECT_EQ(saucer.saucer_x, c.start_x + step);
        EXPECT_TRUE(has_fill(take_queue(), c.start_x - 8, 16, 16, 8));

        shots_fired += 1;  // the parity now is not the pass's business
        saucer_update();
        EXPECT_EQ(saucer.saucer_x, c.start_x + 2 * step);
    }
}

// A whole pass keeps the saucer between column 1 and SCREEN_W - 82, left of the divider; its
// poses change every 4 steps, and it hums every 25 steps from the fifth on.
TEST_F(Saucer, APassCrossesTheFieldHummingAndEndsParked) {
    for (std::int32_t fired : {0, 1}) {
        shots_fired = fired;
        saucer = SaucerState{SAUCER_PARKED_X, 1, 0, 0, 0, 0};
        int steps = 0, hums = 0, first_hum = 0, pose_changes = 0;
        std::int32_t least = SCREEN_W, greatest = -1;
        const std::uint8_t* last_pose = nullptr;
        do {
            clear_voices();
            saucer_update();
            steps += 1;
            if (voice_started(3, SND_SAUCER)) {
                hums += 1;
                if (first_hum == 0) first_hum = steps;
            }
            for (const DrawCommand& c : take_queue()) {
                if (c.pixels == nullptr) continue;
                least = std::min<std::int32_t>(least, c.x);
                greatest = std::max<std::int32_t>(greatest, c.x + c.w - 1);
                ASSERT_EQ(c.y, 16);
                if (last_pose != nullptr && c.pixels != last_pose) pose_changes += 1;
                last_pose = c.pixels;
            }
        } while (saucer.saucer_travel > 0);
        EXPECT_EQ(steps, SAUCER_PASS_STEPS);
        EXPECT_EQ(least, 1);
        EXPECT_EQ(greatest, SCREEN_W - 82);
        EXPECT_EQ(saucer.saucer_x, SAUCER_PARKED_X);
        EXPECT_EQ(hums, SAUCER_PASS_STEPS / 25);  // 96 in wqhd, 72 in hd
        EXPECT_EQ(first_hum, 5);
        EXPECT_EQ(pose_changes, (SAUCER_PASS_STEPS - 2) / 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------------------------

TEST_F(Saucer, HitBoxIsHalfOpenOnFixedRows) {
    struct Case {
        std::int32_t dx;
        std::int32_t y;
        int hit;
    };
    const Case cases[] = {
        {-8, 16, 1}, {7, 16, 1}, {8, 16, 0}, {-9, 16, 0},
        {0, 15, 0},  {0, 16, 1}, {0, 23, 1}, {0, 24, 0},
    };
    for (const Case& c : cases) {
        flying_at(600);
        saucer.saucer_y = 40;  // the test keeps to rows 16..23 whatever saucer_y says
        EXPECT_EQ(saucer_hit_test(600 + c.dx, c.y), c.hit) << "dx " << c.dx << " y " << c.y;
        discard_queue();
    }
}

TEST_F(Saucer, ExplodesNinetyFramesThenWaitsAndNeverResumesThePass) {
    flying_at(600);
    ASSERT_EQ(saucer_hit_test(600, 20), 1);
    EXPECT_EQ(saucer.saucer_explosion, 90);
    const auto hit = take_queue();
    EXPECT_TRUE(has_fill(hit, 592, 16, 16, 8));
    EXPECT_TRUE(has_sprite(hit, SPR_EXPLOSION, 596, 16));
    EXPECT_EQ(saucer_hit_test(600, 20), 0);  // an exploding saucer cannot be hit again

    for (int frame = 1; frame < 90; ++frame) saucer_update();
    EXPECT_TRUE(take_queue().empty());
    EXPECT_EQ(saucer.saucer_x, 600);

    saucer_update();
    const auto q = take_queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(has_fill(q, 596, 16, 8, 8));
    EXPECT_EQ(saucer.saucer_travel, 0);
    EXPECT_EQ(saucer.saucer_x, SAUCER_PARKED_X);
    EXPECT_EQ(saucer.saucer_wait, 250);
}

// The count of shots includes the one that hits: the 1st scores 100, the 5th 300.
TEST_F(Saucer, AHitPaysByTheShotsFiredIncludingTheHittingOne) {
    const std::int32_t pays[12] = {100, 50, 100, 200, 300, 50, 100, 50, 100, 200, 300, 50};
    for (int n = 1; n <= 12; ++n) {
        clear_field();
        shots_fired = n - 1;
        flying_at(600);
        fire_shot(600);
        std::int32_t points = 0;
        while (shot.active == 1) points += update_shots();
        EXPECT_EQ(points, pays[n - 1]) << "shot " << n;
        EXPECT_TRUE(voice_started(3, SND_SAUCER_HIT));
        EXPECT_EQ(shot.y, 23);  // the first of its two moves through the saucer's rows
        EXPECT_EQ(saucer.saucer_explosion, 90);
    }
}

// The shot meets the saucer's rows on two moves. One column right of the box at row 23, it is
// caught at row 19 by the saucer's step in between.
TEST_F(Saucer, AShotIsTestedAtRowsTwentyThreeAndNineteen) {
    fire_shot(608);
    while (shot.active == 1 && shot.y > 27) update_shots();
    flying_at(600);
    std::int32_t points = 0;
    while (shot.active == 1) {
        points += update_shots();  // the frame's order: the shot before the saucer
        saucer_update();
    }
    EXPECT_EQ(shot.y, 19);
    EXPECT_EQ(points, 100);
    EXPECT_EQ(saucer.saucer_explosion, 89);  // its first explosion frame went by in the hit's
}

}  // namespace
