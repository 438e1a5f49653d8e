// The main cycle driven pass by pass: how long each screen lasts, when fire and quit are read,
// and what the game-over screen shows after a game.
#include <gtest/gtest.h>

#include <SDL.h>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "input/input.hpp"
#include "play/game.hpp"
#include "shell/game_main.hpp"
#include "shell/screens.hpp"
#include "support/test_support.hpp"
#include "support/window_text.hpp"

namespace {

class Flow : public ::testing::Test {
protected:
    void SetUp() override { release_all_input(); }
    void TearDown() override {
        release_all_input();
        present_enabled = 0;
    }

    // Passes of the cycle spent in `state` before it moves on (at most `limit`).
    int passes_in(GameFlowState state, int limit) {
        int passes = 0;
        EXPECT_EQ(flow, state);
        while (flow == state && passes < limit) {
            flow = flow_step(flow);
            passes += 1;
        }
        return passes;
    }

    void step_until(GameFlowState state) {
        for (int i = 0; i < 100000 && flow != state; ++i) flow = flow_step(flow);
        ASSERT_EQ(flow, state);
    }

    GameFlowState flow = FLOW_START;
};

TEST_F(Flow, WithoutInputTheLogoLasts180FramesAndTheTitleWaitsForEver) {
    step_until(FLOW_LOGO);
    EXPECT_EQ(passes_in(FLOW_LOGO, 1000), 180);
    EXPECT_EQ(flow, FLOW_TITLE_SETUP);
    step_until(FLOW_TITLE);
    EXPECT_EQ(passes_in(FLOW_TITLE, 5000), 5000);
}

TEST_F(Flow, FireHeldFromTheStartSkipsTheLogoOnItsSixtySecondFrame) {
    push_key(SDLK_z, true);
    step_until(FLOW_LOGO);
    EXPECT_EQ(passes_in(FLOW_LOGO, 1000), 62);
    step_until(FLOW_TITLE);
    // Still held: accepted on the title's 31st frame, the game set up after its 120th.
    EXPECT_EQ(passes_in(FLOW_TITLE, 1000), 120);
    EXPECT_EQ(flow, FLOW_GAME_SETUP);
}

struct QuitCase {
    const char* screen;
    GameFlowState state;
    int pushed_after;  // frames of the screen before the quit request arrives
    int seen_after;    // frames of the screen run when the cycle sees it
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.screen; }

class QuitRequest : public Flow, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitRequest, IsSeenOnlyAtTheNextPoll) {
    const QuitCase& c = GetParam();
    if (c.state == FLOW_GAME_OVER) {
        flow = FLOW_GAME_OVER_SETUP;
    }
    step_until(c.state);
    int frames = 0;
    while (quit_requested() == 0 && frames < 1000) {
        if (frames == c.pushed_after) push_quit();
        flow = flow_step(flow);
        frames += 1;
    }
    EXPECT_EQ(frames, c.seen_after);
    EXPECT_EQ(flow, c.state) << "the cycle ends in the screen where the poll saw the request";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuitRequest,
    ::testing::Values(QuitCase{"logo", FLOW_LOGO, 10, 62}, QuitCase{"title", FLOW_TITLE, 5, 31},
                      QuitCase{"title after its first poll", FLOW_TITLE, 40, 41},
                      QuitCase{"game over", FLOW_GAME_OVER, 0, 62}));

struct GameEnd {
    std::int32_t score;
    std::int32_t hiscore_before;
    const char* score_shown;
    const char* hiscore_shown;
};

void PrintTo(const GameEnd& c, std::ostream* os) {
    *os << c.score << " against " << c.hiscore_before;
}

class AfterAGame : public Flow, public ::testing::WithParamInterface<GameEnd> {};

TEST_P(AfterAGame, GameOverShowsTheScoresThenTheLogoReturnsWithTheHiscoreKept) {
    const GameEnd& c = GetParam();
    hiscore = c.hiscore_before;
    flow = FLOW_GAME_SETUP;
    flow = flow_step(flow);
    ASSERT_EQ(flow, FLOW_GAME);
    score = c.score;
    lives = -1;  // the last cannon is gone: this frame ends the game
    flow = flow_step(flow);
    ASSERT_EQ(flow, FLOW_GAME_OVER_SETUP);
    flow = flow_step(flow);
    EXPECT_TRUE(window_shows_text(GAME_OVER_X, GAME_OVER_Y, "GAME OVER"));
    EXPECT_TRUE(window_shows_text(DIGITS_X, SCORE_Y, c.score_shown));
    EXPECT_TRUE(window_shows_text(DIGITS_X, HISCORE_Y, c.hiscore_shown));

    EXPECT_EQ(passes_in(FLOW_GAME_OVER, 1000), 300);
    EXPECT_EQ(flow, FLOW_LOGO_SETUP) << "back to the logo, not to the start";
    flow = flow_step(flow);
    EXPECT_EQ(hiscore, c.score > c.hiscore_before ? c.score : c.hiscore_before);
}

INSTANTIATE_TEST_SUITE_P(Scores, AfterAGame,
                         ::testing::Values(GameEnd{1230, 5000, "001230", "005000"},
                                           GameEnd{7000, 5000, "007000", "007000"}));

TEST_F(Flow, FireStillHeldFromTheGameSkipsGameOverOnItsSixtySecondFrame) {
    flow = FLOW_GAME_OVER_SETUP;
    flow = flow_step(flow);
    push_key(SDLK_SPACE, true);
    EXPECT_EQ(passes_in(FLOW_GAME_OVER, 1000), 62);
    EXPECT_EQ(flow, FLOW_LOGO_SETUP);
}

}  // namespace
