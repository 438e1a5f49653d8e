// A game's set-up and its frame: the order of the steps, lives, points, waves and the end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/game.hpp"
#include "play/saucer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/play_fixture.hpp"
#include "support/test_support.hpp"
#include "support/window_text.hpp"

namespace {

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        clear_field();
        hiscore = 0;
    }
    void TearDown() override {
        clear_field();
        hiscore = 0;
    }
};

// A new game with nothing of the formation left but the aliens placed afterwards.
static void start_on_empty_field() {
    game_start();
    for (Alien& a : formation) a.kind = 0;
    formation_recount();
    step_index = STEP_NONE;
    respawn_timer = 0;
    discard_queue();
    clear_voices();
}

static int live_bunker_blocks() {
    int n = 0;
    for (const BunkerBlock& b : bunker_blocks) n += b.alive;
    return n;
}

static ::testing::AssertionResult window_shows_number(std::int32_t value, int y) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", value % 1000000);
    return window_shows_text(DIGITS_X, y, digits);
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

TEST_F(Game, StartSetsUpEveryPartOfPlayAndKeepsTheFireLatch) {
    score = 900;
    lives = -1;
    hiscore = 4321;
    player_x = 300;
    player_explosion_timer = 12;
    shot = Shot{400, 500, 1};
    shot_cooldown = 7;
    shots_fired = 9;
    bombs[5] = Bomb{100, 200, 2, 9};
    bomb_clock = 77;
    saucer = SaucerState{700, 0, 500, 30, 1, 16};
    fire_latch = 1;

    game_start();
    EXPECT_EQ(score, 0);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(hiscore, 4321);
    EXPECT_EQ(player_x, 10);
    EXPECT_EQ(respawn_timer, 60);
    EXPECT_EQ(player_explosion_timer, 0);
    EXPECT_EQ(shot.active, 0);
    EXPECT_EQ(shot_cooldown, 0);
    EXPECT_EQ(shots_fired, 0);
    EXPECT_EQ(bombs[5].kind, 0);
    EXPECT_EQ(bomb_clock, 0u);
    EXPECT_EQ(saucer.saucer_wait, 240);
    EXPECT_EQ(saucer.saucer_x, SAUCER_PARKED_X);
    EXPECT_EQ(count_live_aliens(), FORMATION_SIZE);
    EXPECT_EQ(live_bunker_blocks(), BUNKER_BLOCK_COUNT);
    EXPECT_EQ(fire_latch, 1);  // kept from the game before
    EXPECT_TRUE(voice_started(1, SND_GAME_START));
    EXPECT_EQ(present_enabled, 1);

    flush_draws();  // the bunkers wait in the queue; the score column is on screen already
    EXPECT_TRUE(window_shows_number(0, SCORE_Y));
    EXPECT_TRUE(window_shows_number(4321, HISCORE_Y));
    EXPECT_TRUE(window_shows_text(LIVES_X, LIVES_Y, "2"));
    EXPECT_TRUE(window_shows_picture(bunker_block_x(0, 0), BUNKER_TOP_Y, 4, 8, SPR_BUNKER));
}

// The latch carries over from game to game, and the title never sets it: fire held through
// the start sequence shoots on the game's first frame unless the last game ended with fire
// held (the first game after start-up always shoots).
TEST_F(Game, FireHeldIntoANewGameShootsOnlyWhenTheLastGameEndedWithFireReleased) {
    struct Case {
        int latch_from_last_game;
        int shot_on_first_frame;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        clear_field();
        fire_latch = c.latch_from_last_game;
        hold_key(SDLK_z);
        game_start();
        clear_voices();
        game_frame();
        EXPECT_EQ(shot.active, c.shot_on_first_frame) << "latch " << c.latch_from_last_game;
        EXPECT_EQ(shots_fired, c.shot_on_first_frame);
        EXPECT_EQ(voice_started(0, SND_SHOT), c.shot_on_first_frame == 1);
        EXPECT_EQ(fire_latch, 1);
        release_key(SDLK_z);
    }
}

// The cannon is shielded from the start: erased in the first frame, first drawn in the second.
TEST_F(Game, TheCannonFirstShowsInTheSecondFrame) {
    game_start();
    discard_queue();
    game_frame();
    auto q = take_queue();
    EXPECT_TRUE(has_fill(q, 10, CANNON_Y, 13, 8));
    EXPECT_FALSE(has_sprite(q, SPR_CANNON, 10, CANNON_Y));
    game_frame();
    q = take_queue();
    EXPECT_TRUE(has_sprite(q, SPR_CANNON, 10, CANNON_Y));
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

// What a frame queues comes in the order of its steps: cannon, shot, bombs, formation, saucer;
// and the frame paints the previous frame's orders before anything else.
TEST_F(Game, AFrameActsInItsStepsOrder) {
    game_start();
    respawn_timer = 0;
    hold_key(SDLK_RIGHT);
    shot = Shot{2300, 500, 1};  // right of the formation
    bombs[0] = Bomb{2350, 300, 1, 0};
    saucer = SaucerState{1000, 0, 1001, 0, 0, 16};  // drawn in pose A next
    push_fill(DIVIDER_X + 20, 500, 4, 4, 200);

    ASSERT_EQ(game_frame(), 1);
    EXPECT_EQ(window_pixel(DIVIDER_X + 21, 501), grey_pixel(200));
    const auto q = take_queue();

    const std::uint8_t* groups[] = {SPR_CANNON, SPR_SHOT, SPR_BOMB, SPR_ALIEN1_A, SPR_SAUCER_A};
    int last = -1;
    for (const std::uint8_t* g : groups) {
        int first = -1, end = -1;
        for (int i = 0; i < static_cast<int>(q.size()); ++i) {
            if (q[i].pixels != g) continue;
            if (first < 0) first = i;
            end = i;
        }
        ASSERT_GE(first, 0);
        EXPECT_GT(first, last);
        last = end;
    }
    EXPECT_EQ(count_sprites(q, SPR_ALIEN1_A), ALIEN_STEPS_PER_FRAME);
    EXPECT_EQ(step_count, static_cast<std::uint32_t>(ALIEN_STEPS_PER_FRAME));
}

TEST_F(Game, ALandingEndsTheGameInItsFrameWithoutASaucerStep) {
    start_on_empty_field();
    place_alien(0, 600, LANDING_Y - 8, 1);
    place_alien(1, 616, LANDING_Y - 8, 1);
    formation_dir = DIR_DOWN;
    step_index = 0;
    saucer.saucer_wait = 1;
    score = 70;
    hiscore = 50;

    EXPECT_EQ(game_frame(), 0);
    EXPECT_EQ(step_count, 1u);  // the ticks stopped at the landing
    EXPECT_EQ(formation[1].y, LANDING_Y - 8);
    EXPECT_EQ(saucer.saucer_wait, 1);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(hiscore, 70);

    // A higher high score stands.
    start_on_empty_field();
    place_alien(0, 600, LANDING_Y - 8, 1);
    formation_dir = DIR_DOWN;
    step_index = 0;
    score = 70;
    hiscore = 90;
    EXPECT_EQ(game_frame(), 0);
    EXPECT_EQ(hiscore, 90);
}

TEST_F(Game, AnExplosionsEndTakesALifeAndOnlyTheLastOneEndsTheGame) {
    struct Case {
        std::int32_t lives_before;
        const char* shown;  // the lives digit queued, or null
        int goes_on;
    };
    const Case cases[] = {{2, "1", 1}, {1, "0", 1}, {0, nullptr, 0}};
    for (const Case& c : cases) {
        start_on_empty_field();
        place_alien(FORMATION_SIZE - 1, 600, 76, 3);  // the wave goes on
        lives = c.lives_before;
        player_explosion_timer = 1;
        saucer.saucer_wait = 5;
        score = 40;

        EXPECT_EQ(game_frame(), c.goes_on);
        EXPECT_EQ(lives, c.lives_before - 1);
        EXPECT_EQ(saucer.saucer_wait, 4);  // the rest of the frame was played
        const auto q = take_queue();
        bool lives_drawn = false;
        for (const DrawCommand& cmd : q) {
            if (cmd.x == LIVES_X && cmd.y == LIVES_Y) {
                lives_drawn = true;
                if (c.shown != nullptr) {
                    EXPECT_EQ(cmd.pixels, font_table[int(c.shown[0])]);
                }
            }
        }
        EXPECT_EQ(lives_drawn, c.shown != nullptr) << "lives before " << c.lives_before;
        EXPECT_EQ(hiscore, c.goes_on ? 0 : 40);
    }
}

TEST_F(Game, AFramesPointsAreSummedIntoOneRedraw) {
    start_on_empty_field();
    place_alien(0, 600, 16, 3);  // under the saucer's hull: both meet the shot at row 23
    saucer = SaucerState{600, 0, 1000, 0, 0, 16};
    shots_fired = 1;
    shot = Shot{600, 27, 1};
    score = 1000;

    ASSERT_EQ(game_frame(), 1);
    EXPECT_EQ(score, 1000 + 30 + 100);
    const auto q = take_queue();
    int digits = 0;
    for (const DrawCommand& c : q) digits += c.y == SCORE_Y ? 1 : 0;
    EXPECT_EQ(digits, 6);
    EXPECT_TRUE(has_sprite(q, font_table[int('1')], DIGITS_X + 8 * 2, SCORE_Y));
    EXPECT_TRUE(has_sprite(q, font_table[int('3')], DIGITS_X + 8 * 4, SCORE_Y));

    game_frame();  // nothing scored: no redraw
    for (const DrawCommand& c : take_queue()) EXPECT_NE(c.y, SCORE_Y);
}

// The last alien's explosion ends within the frame of the hit, and the same frame rebuilds the
// formation and the bunkers; everything else carries over.
TEST_F(Game, AClearedWaveRebuildsFormationAndBunkersOnly) {
    start_on_empty_field();
    place_alien(0, 600, 400, 2);
    step_index = 0;
    shot = Shot{600, 408, 1};
    bombs[3] = Bomb{900, 500, 1, 4};
    saucer = SaucerState{1000, 0, 800, 0, 1, 16};
    bunker_blocks[7].alive = 0;
    player_x = 321;
    lives = 1;
    score = 5;

    ASSERT_EQ(game_frame(), 1);
    EXPECT_EQ(score, 25);
    EXPECT_EQ(count_live_aliens(), FORMATION_SIZE);
    EXPECT_EQ(step_index, 0);
    EXPECT_EQ(live_bunker_blocks(), BUNKER_BLOCK_COUNT);
    EXPECT_EQ(count_sprites(take_queue(), SPR_BUNKER), BUNKER_BLOCK_COUNT);
    EXPECT_EQ(bombs[3].kind, 1);
    EXPECT_EQ(bombs[3].y, 503);
    EXPECT_EQ(saucer.saucer_x, 999);
    EXPECT_EQ(saucer.saucer_travel, 799);
    EXPECT_EQ(player_x, 321);
    EXPECT_EQ(lives, 1);

    // The next frame marches the new wave from its first slot; the bomb falls on over it.
    game_frame();
    const auto q = take_queue();
    EXPECT_TRUE(has_sprite(q, SPR_ALIEN1_A, formation_col_x(0) + 4 - 6, formation_row_y(0)));
    EXPECT_EQ(bombs[3].y, 506);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Whole games, played through real keyboard and joystick events
// ---------------------------------------------------------------------------------------------

namespace {

// Holds keys or the stick as a player would, sending an event only when something changes.
struct Player {
    bool joystick;
    int dir = 0;  // -1 left, 0 still, 1 right
    bool fire = false;

    void steer(int d) {
        if (d == dir) return;
        if (joystick) {
            push_joy_axis(0, 0, d * 32767);
        } else {
            if (dir == -1) release_key(SDLK_LEFT);
            if (dir == 1) release_key(SDLK_RIGHT);
            if (d == -1) hold_key(SDLK_LEFT);
            if (d == 1) hold_key(SDLK_RIGHT);
        }
        dir = d;
    }
    void trigger(bool down) {
        if (down == fire) return;
        if (joystick) {
            push_joy_button(0, 1, down);
        } else if (down) {
            hold_key(SDLK_SPACE);
        } else {
            release_key(SDLK_SPACE);
        }
        fire = down;
    }
    // Taps fire every other frame: a new press as soon as the button was seen released.
    void tap(int frame) { trigger(frame % 2 == 0); }
    // Taps fire only while an alien of the bottom row stands over the cannon.
    void aim_and_tap(int frame) {
        const int centre = player_x + 6;
        bool over = false;
        for (int c = 0; c < FORMATION_COLS; ++c) {
            const Alien& a = formation[c];
            over |= a.kind != 0 && a.x - 6 <= centre && centre < a.x + 6;
        }
        trigger(over && frame % 2 == 0);
    }
    // Runs under the lowest bomb in flight, if any.
    void seek_bombs() {
        int target = -1, lowest = -1;
        for (const Bomb& b : bombs) {
            if (b.kind != 0 && b.y > lowest && b.y < CANNON_Y) {
                lowest = b.y;
                target = b.x;
            }
        }
        const int centre = player_x + 6;
        steer(target < 0 || target == centre ? 0 : (target > centre ? 1 : -1));
    }
};

// What a game came to, tallied from what the player heard and saw frame by frame.
struct Outcome {
    int frames = 0;
    std::int32_t heard_points = 0;  // by the hit sounds: the alien's kind, the saucer's table
    int cannons_lost = 0;
    int waves_cleared = 0;
    bool hiscore_steady = true;  // unchanged until the last frame
    bool landed = false;
};

constexpr std::int32_t KIND_POINTS[4] = {0, 10, 20, 30};

template <typename Strategy>
Outcome play_to_the_end(Strategy strategy, int max_frames) {
    Outcome out;
    static std::int8_t kinds[FORMATION_SIZE];
    const std::int32_t hiscore_before = hiscore;
    for (int frame = 0; frame < max_frames; ++frame) {
        strategy(frame);
        for (int i = 0; i < FORMATION_SIZE; ++i) kinds[i] = formation[i].kind;
        const std::int32_t lives_before = lives;
        const std::int32_t live_before = count_live_aliens();
        clear_voices();
        const int goes_on = game_frame();
        out.frames += 1;
        if (voice_started(1, SND_ALIEN_HIT)) out.heard_points += KIND_POINTS[kinds[hit_slot]];
        if (voice_started(3, SND_SAUCER_HIT)) {
            out.heard_points += static_cast<std::int32_t>(SAUCER_POINTS[shots_fired % 6]);
        }
        out.cannons_lost += lives_before - lives;
        if (count_live_aliens() == FORMATION_SIZE && live_before < FORMATION_SIZE) {
            out.waves_cleared += 1;
        }
        if (goes_on == 0) {
            for (const Alien& a : formation) out.landed |= a.kind != 0 && a.y >= LANDING_Y;
            return out;
        }
        out.hiscore_steady &= hiscore == hiscore_before;
    }
    ADD_FAILURE() << "the game did not end in " << max_frames << " frames";
    return out;
}

// The score column as the player sees it once the last frame's orders are painted.
void expect_score_column(std::int32_t shown_score, std::int32_t shown_hiscore, int shown_lives) {
    flush_draws();
    EXPECT_TRUE(window_shows_number(shown_score, SCORE_Y));
    EXPECT_TRUE(window_shows_number(shown_hiscore, HISCORE_Y));
    const char digit[2] = {static_cast<char>('0' + shown_lives), '\0'};
    EXPECT_TRUE(window_shows_text(LIVES_X, LIVES_Y, digit));
}

}  // namespace

// The formation stands lowered, its bottom row one descent above the ground and a few sweeps
// short of the right turn; a joystick player shoots into it until the descent lands.
TEST_F(Game, WholeGameEndedByALanding) {
    hiscore = 20;
    game_start();
    constexpr int shift = (RIGHT_TURN_X - formation_col_x(FORMATION_COLS - 1)) / 4 * 4 - 8;
    const int drop = LANDING_Y - 8 - formation_row_y(0);
    for (Alien& a : formation) {
        a.x = static_cast<std::int16_t>(a.x + shift);
        a.y = static_cast<std::int16_t>(a.y + drop);
    }
    Player player{true};
    const Outcome out = play_to_the_end(
        [&](int frame) {
            player.steer(1);  // the formation starts right of the cannon
            player.aim_and_tap(frame);
        },
        2000);

    EXPECT_TRUE(out.landed);
    EXPECT_GE(lives, 0);
    EXPECT_GT(score, 0);
    EXPECT_EQ(score, out.heard_points);
    EXPECT_TRUE(out.hiscore_steady);
    EXPECT_EQ(hiscore, std::max(20, score));
    EXPECT_EQ(count_live_aliens() + score / 10, FORMATION_SIZE);  // every hit was a bottom-row alien
    expect_score_column(score, 20, lives);  // the high score as it stood at the start
}

// An untouched game in which the player never fires and runs under every bomb.
TEST_F(Game, WholeGameEndedByLosingEveryCannon) {
    hiscore = 30;
    game_start();
    Player player{false};
    const Outcome out = play_to_the_end([&](int) { player.seek_bombs(); }, 20000);

    EXPECT_FALSE(out.landed);
    EXPECT_EQ(out.cannons_lost, 3);
    EXPECT_EQ(lives, -1);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(hiscore, 30);
    EXPECT_TRUE(out.hiscore_steady);
    expect_score_column(0, 30, 0);  // the display stays at 0 after the last cannon
}

// The wave is down to its last alien, standing right above the cannon at the start; the first
// shot clears it, and the game goes on into the next wave, shooting and running under bombs.
TEST_F(Game, WholeGameThroughAWaveClear) {
    hiscore = 0;
    game_start();
    for (Alien& a : formation) a.kind = 0;
    formation[0] = Alien{16, static_cast<std::int16_t>(SCREEN_H - 36), 1};
    formation_recount();
    Player player{false};
    const Outcome out = play_to_the_end(
        [&](int frame) {
            player.tap(frame);
            player.seek_bombs();
        },
        20000);

    EXPECT_EQ(out.waves_cleared, 1);
    EXPECT_FALSE(out.landed);
    EXPECT_EQ(lives, -1);
    EXPECT_GT(score, 10);
    EXPECT_EQ(score, out.heard_points);
    EXPECT_EQ(hiscore, score);
    EXPECT_TRUE(out.hiscore_steady);
    expect_score_column(score, 0, 0);
}
