// The cannon's movement, fire button, explosion and blink; the shot's flight and its tests.
#include <gtest/gtest.h>

#include <SDL.h>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/saucer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/play_fixture.hpp"
#include "support/test_support.hpp"

namespace {

class Cannon : public ::testing::Test {
protected:
    void SetUp() override { clear_field(); }
    void TearDown() override { clear_field(); }
};

// ---------------------------------------------------------------------------------------------
// Movement
// ---------------------------------------------------------------------------------------------

struct MoveCase {
    std::int32_t from;
    bool left;
    bool right;
    std::int32_t to;
};

TEST_F(Cannon, MovesOneColumnAFrameAndStopsAtTheEdges) {
    const MoveCase cases[] = {
        {100, true, false, 99},
        {100, false, true, 101},
        {2, true, false, 1},
        {1, true, false, 1},
        {CANNON_MAX_X - 1, false, true, CANNON_MAX_X},
        {CANNON_MAX_X, false, true, CANNON_MAX_X},
        // Left is applied before right: both held cancel, except at the left edge.
        {100, true, true, 100},
        {CANNON_MAX_X, true, true, CANNON_MAX_X},
        {1, true, true, 2},
    };
    for (const MoveCase& c : cases) {
        clear_field();
        player_x = c.from;
        if (c.left) hold_key(SDLK_LEFT);
        if (c.right) hold_key(SDLK_RIGHT);
        EXPECT_EQ(cannon_update(), 0);
        EXPECT_EQ(player_x, c.to) << "from " << c.from << " left " << c.left << " right "
                                  << c.right;
    }
}

TEST_F(Cannon, JoystickStickMovesItToo) {
    push_joy_axis(0, 0, 32767);
    cannon_update();
    cannon_update();
    EXPECT_EQ(player_x, 102);
}

TEST_F(Cannon, RedrawnOnlyWhenItMovedOnceUnshielded) {
    EXPECT_EQ(cannon_update(), 0);
    EXPECT_TRUE(take_queue().empty());

    hold_key(SDLK_RIGHT);
    cannon_update();
    const auto q = take_queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(has_fill(q, 100, CANNON_Y, 13, 8));
    EXPECT_TRUE(has_sprite(q, SPR_CANNON, 101, CANNON_Y));
}

// ---------------------------------------------------------------------------------------------
// Fire button
// ---------------------------------------------------------------------------------------------

TEST_F(Cannon, FiresOncePerPressFromItsCentreAfterTheMove) {
    hold_key(SDLK_RIGHT);
    hold_key(SDLK_SPACE);
    cannon_update();
    EXPECT_EQ(shots_fired, 1);
    EXPECT_EQ(shot.active, 1);
    EXPECT_EQ(shot.x, 101 + 6);
    EXPECT_EQ(shot.y, SHOT_START_Y);
    EXPECT_TRUE(voice_started(0, SND_SHOT));

    shot.active = 0;  // the shot is gone, but the button is still held
    cannon_update();
    EXPECT_EQ(shots_fired, 1);

    release_key(SDLK_SPACE);
    cannon_update();
    hold_key(SDLK_z);
    cannon_update();
    EXPECT_EQ(shots_fired, 2);
}

TEST_F(Cannon, PressDuringFlightFiresNothingAndStillNeedsANewPress) {
    hold_key(SDLK_z);
    cannon_update();
    release_key(SDLK_z);
    cannon_update();
    ASSERT_EQ(shots_fired, 1);

    hold_key(SDLK_z);  // the shot is still flying
    cannon_update();
    EXPECT_EQ(fire_shot(300), 2);
    EXPECT_EQ(shots_fired, 1);
    EXPECT_EQ(fire_latch, 1);

    shot.active = 0;
    cannon_update();  // held on past the end of the shot: the latch holds it back
    EXPECT_EQ(shots_fired, 1);
    release_key(SDLK_z);
    cannon_update();
    hold_key(SDLK_z);
    cannon_update();
    EXPECT_EQ(shots_fired, 2);
}

TEST_F(Cannon, JoystickButtonFires) {
    push_joy_button(0, 1, true);
    cannon_update();
    EXPECT_EQ(shots_fired, 1);
}

// ---------------------------------------------------------------------------------------------
// Explosion and blink
// ---------------------------------------------------------------------------------------------

TEST_F(Cannon, ExplodesNinetyFramesWithBlastsEveryFourFramesReadingNoInput) {
    player_explosion_timer = 90;
    hold_key(SDLK_LEFT);
    for (int frame = 1; frame <= 90; ++frame) {
        const std::int32_t before = player_explosion_timer;
        const int ended = cannon_update();
        const auto q = take_queue();
        const std::uint8_t* blast = (before / 4) % 2 == 0 ? SPR_CANNON_BLAST_A : SPR_CANNON_BLAST_B;
        EXPECT_TRUE(has_sprite(q, blast, 100, CANNON_Y)) << "frame " << frame;
        EXPECT_EQ(ended, frame == 90 ? 1 : 0) << "frame " << frame;
    }
    EXPECT_EQ(player_x, 100);  // the held key waited in the event queue
    EXPECT_EQ(respawn_timer, 60);

    cannon_update();
    EXPECT_EQ(player_x, 99);
}

TEST_F(Cannon, BlastPicturesAlternateAFirst) {
    player_explosion_timer = 90;
    const std::uint8_t* expected[] = {
        SPR_CANNON_BLAST_A, SPR_CANNON_BLAST_A, SPR_CANNON_BLAST_A,                      // 90..88
        SPR_CANNON_BLAST_B, SPR_CANNON_BLAST_B, SPR_CANNON_BLAST_B, SPR_CANNON_BLAST_B,  // 87..84
        SPR_CANNON_BLAST_A,                                                              // 83
    };
    for (const std::uint8_t* picture : expected) {
        cannon_update();
        const auto q = take_queue();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].pixels, picture);
    }
}

// Frames after the explosion ends in which the cannon is drawn: respawn_timer has just become
// 58, 56, ... 0, so the 2nd, 4th, ... 60th; erased in every one of them.
TEST_F(Cannon, ComesBackErasedThenBlinksUntilTheShieldRunsOut) {
    player_explosion_timer = 1;
    ASSERT_EQ(cannon_update(), 1);
    const auto last = take_queue();
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(has_fill({last.back()}, 100, CANNON_Y, 13, 8));

    for (int frame = 1; frame <= 60; ++frame) {
        cannon_update();
        const auto q = take_queue();
        EXPECT_TRUE(has_fill(q, 100, CANNON_Y, 13, 8)) << "frame " << frame;
        EXPECT_EQ(count_sprites(q, SPR_CANNON), frame % 2 == 0 ? 1 : 0) << "frame " << frame;
        EXPECT_EQ(respawn_timer, 60 - frame);
    }
    cannon_update();
    EXPECT_TRUE(take_queue().empty());
}

TEST_F(Cannon, ShieldedCannonMovesAndFires) {
    respawn_timer = 60;
    hold_key(SDLK_RIGHT);
    hold_key(SDLK_z);
    cannon_update();
    cannon_update();
    EXPECT_EQ(player_x, 102);
    EXPECT_EQ(shots_fired, 1);
    const auto q = take_queue();
    EXPECT_TRUE(has_sprite(q, SPR_CANNON, 102, CANNON_Y));  // respawn_timer 58
}

// ---------------------------------------------------------------------------------------------
// Shot
// ---------------------------------------------------------------------------------------------

class ShotFlight : public Cannon {};

// The rows at which a shot fired now is drawn, frame by frame, until it ends.
static std::vector<int> flight_rows(std::int32_t x) {
    std::vector<int> rows;
    fire_shot(x);
    for (int frame = 0; frame < 1000 && shot.active == 1; ++frame) {
        update_shots();
        for (const DrawCommand& c : take_queue()) {
            if (c.pixels == SPR_SHOT) rows.push_back(c.y);
        }
    }
    return rows;
}

TEST_F(ShotFlight, StartsLowFirstDrawnJustAboveTheCannonLastAtRowEleven) {
    fire_shot(500);
    EXPECT_EQ(shot.y, SCREEN_H - 29);
    EXPECT_TRUE(take_queue().empty());  // drawn by its first move, not when fired

    // The first move has no picture to erase: a black fill at the start row would cut the
    // top rows out of the cannon's barrel, which stays undrawn while the cannon stands still.
    update_shots();
    const auto q = take_queue();
    EXPECT_TRUE(has_sprite(q, SPR_SHOT, 499, SCREEN_H - 33));
    for (const DrawCommand& c : q) {
        EXPECT_FALSE(c.pixels == nullptr && c.y + c.h > CANNON_Y) << "fill at row " << c.y;
    }
    // The second move erases the first picture.
    update_shots();
    EXPECT_TRUE(has_fill(take_queue(), 499, SCREEN_H - 33, 3, 8));
    shot.active = 0;

    const std::vector<int> rows = flight_rows(500);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), SCREEN_H - 33);
    EXPECT_EQ(rows.back(), 11);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>((SCREEN_H - 33 - 11) / 4 + 1));
    EXPECT_EQ(shot.y, 7);  // ended on the move to 7, not drawn there
    for (std::size_t i = 1; i < rows.size(); ++i) ASSERT_EQ(rows[i - 1] - rows[i], 4);
}

// Both columns of a bunker are met on the way up: the bottom block at SCREEN_H - 45, the top
// one at SCREEN_H - 49, so with the bottom block gone the top block still stops the shot.
TEST_F(ShotFlight, BreaksTheBottomBlockThenTheTopBlockOfItsColumn) {
    bunkers_reset();
    discard_queue();
    const int bottom = BLOCKS_PER_ROW + 2;  // bunker 0, column 2
    const int top = 2;
    const std::int32_t x = bunker_block_x(0, 2) + 1;

    std::vector<int> rows = flight_rows(x);
    EXPECT_EQ(bunker_blocks[bottom].alive, 0);
    EXPECT_EQ(bunker_blocks[top].alive, 1);
    EXPECT_EQ(shot.y, SCREEN_H - 45);
    EXPECT_EQ(rows, (std::vector<int>{SCREEN_H - 33, SCREEN_H - 37, SCREEN_H - 41}));

    rows = flight_rows(x);
    EXPECT_EQ(bunker_blocks[top].alive, 0);
    EXPECT_EQ(shot.y, SCREEN_H - 49);
    EXPECT_EQ(rows.back(), SCREEN_H - 45);  // over the hole in the bottom row
    EXPECT_EQ(shots_fired, 2);
    EXPECT_EQ(shot_cooldown, 0);  // no rest after a bunker hit
}

TEST_F(ShotFlight, AShotFiredDuringTheRestWaitsUndrawnAtItsStartRow) {
    shot_cooldown = 3;
    fire_shot(500);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(update_shots(), 0);
        EXPECT_EQ(count_sprites(take_queue(), SPR_SHOT), 0);
        EXPECT_EQ(shot.y, SHOT_START_Y);
    }
    update_shots();
    EXPECT_TRUE(has_sprite(take_queue(), SPR_SHOT, 499, SCREEN_H - 33));
}

// The bottom row stands at SCREEN_H - 36 one descent before it lands; the shot's first test
// row, SCREEN_H - 33, lies in its box.
TEST_F(ShotFlight, HitsAnAlienRightAboveTheCannonForItsKindsPoints) {
    const std::int32_t points[] = {0, 10, 20, 30};
    for (int kind = 1; kind <= 3; ++kind) {
        clear_field();
        place_alien(0, 500, SCREEN_H - 36, kind);
        fire_shot(500);
        EXPECT_EQ(update_shots(), points[kind]) << "kind " << kind;
        EXPECT_TRUE(voice_started(1, SND_ALIEN_HIT));
        EXPECT_EQ(shot.active, 0);
        EXPECT_EQ(shot_cooldown, 20);
        EXPECT_EQ(explosion_ticks, 20);
        EXPECT_EQ(count_sprites(take_queue(), SPR_SHOT), 0);
    }
}

TEST_F(ShotFlight, BlockAndAlienAtOnePointAreBothHitAndTheAlienScores) {
    bunkers_reset();
    discard_queue();
    const std::int32_t x = bunker_block_x(3, 1) + 2;
    place_alien(0, x, SCREEN_H - 52, 2);  // its box meets the shot first at SCREEN_H - 45
    fire_shot(x);
    std::int32_t points = 0;
    while (shot.active == 1) points += update_shots();
    EXPECT_EQ(shot.y, SCREEN_H - 45);
    EXPECT_EQ(points, 20);
    EXPECT_EQ(bunker_blocks[BLOCKS_PER_ROW + 3 * 6 + 1].alive, 0);
}

TEST_F(ShotFlight, AfterAKillTheNextShotWaitsTwentyFramesAtTheCannon) {
    place_alien(0, 500, SCREEN_H - 36, 1);
    fire_shot(500);
    ASSERT_EQ(update_shots(), 10);
    discard_queue();

    fire_shot(520);  // fired at once, in the frame after the kill
    for (int frame = 1; frame <= 20; ++frame) {
        update_shots();
        EXPECT_EQ(count_sprites(take_queue(), SPR_SHOT), 0) << "frame " << frame;
        EXPECT_EQ(shot.y, SHOT_START_Y);
    }
    update_shots();
    EXPECT_TRUE(has_sprite(take_queue(), SPR_SHOT, 519, SCREEN_H - 33));
}

}  // namespace
