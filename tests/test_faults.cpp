// Faults met inside a running program: a window-close request in whichever state the cycle is
// in, and a machine without an audio device. (The faults that end a start-up are tried on the
// real programs, in tests/faults/.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "display/presenter.hpp"
#include "input/input.hpp"
#include "play/cannon.hpp"
#include "play/game.hpp"
#include "shell/game_main.hpp"
#include "sound/mixer.hpp"
#include "support/test_support.hpp"

namespace {

bool quit_waiting() {
    SDL_Event e;
    SDL_PumpEvents();
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

struct QuitInState {
    GameFlowState state;
    const char* name;
    bool cannon_exploding;  // the game's 90 frames in which input is not read
};

void PrintTo(const QuitInState& c, std::ostream* os) { *os << c.name; }

class QuitInEveryState : public ::testing::TestWithParam<QuitInState> {
protected:
    void SetUp() override { release_all_input(); }
    void TearDown() override {
        release_all_input();
        present_enabled = 0;
    }
};

// Brings the cycle into `state` the way it gets there in play: the frame states right after
// their set-up.
GameFlowState enter(GameFlowState state) {
    switch (state) {
    case FLOW_LOGO: return flow_step(FLOW_LOGO_SETUP);
    case FLOW_TITLE: return flow_step(FLOW_TITLE_SETUP);
    case FLOW_GAME: return flow_step(FLOW_GAME_SETUP);
    case FLOW_GAME_OVER: return flow_step(FLOW_GAME_OVER_SETUP);
    default: return state;
    }
}

// The cycle as the program runs it, with a quit request waiting from the start: it must end
// right after the step whose poll took the request from SDL's queue, and in no other step.
TEST_P(QuitInEveryState, EndsTheCycleRightAfterTheNextPoll) {
    const QuitInState& c = GetParam();
    GameFlowState flow = enter(c.state);
    ASSERT_EQ(flow, c.state);
    if (c.cannon_exploding) player_explosion_timer = 90;
    push_quit();

    int steps = 0;
    while (quit_requested() == 0 && steps < 1000) {
        flow = flow_step(flow);
        steps += 1;
        ASSERT_EQ(quit_waiting(), quit_requested() == 0)
            << "step " << steps << ": the request was read but the cycle went on, or the other way";
    }
    EXPECT_EQ(quit_requested(), 1) << "no poll in " << steps << " steps";
    // The longest stretch without a poll is the cannon's explosion; nothing else comes close.
    EXPECT_LE(steps, 100);
    if (c.cannon_exploding) {
        EXPECT_GE(steps, 90) << "read during the explosion";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, QuitInEveryState,
    ::testing::Values(QuitInState{FLOW_START, "start", false},
                      QuitInState{FLOW_LOGO_SETUP, "logo set-up", false},
                      QuitInState{FLOW_LOGO, "logo", false},
                      QuitInState{FLOW_TITLE_SETUP, "title set-up", false},
                      QuitInState{FLOW_TITLE, "title", false},
                      QuitInState{FLOW_GAME_SETUP, "game set-up", false},
                      QuitInState{FLOW_GAME, "game", false},
                      QuitInState{FLOW_GAME, "game, cannon exploding", true},
                      QuitInState{FLOW_GAME_OVER_SETUP, "game-over set-up", false},
                      QuitInState{FLOW_GAME_OVER, "game over", false}),
    [](const ::testing::TestParamInfo<QuitInState>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) {
            if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
        }
        return name;
    });

// SDL's audio restarted with a driver that does not exist, as on a machine without sound.
class NoAudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        release_all_input();
    }
    void TearDown() override {
        audio_close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        release_all_input();
        present_enabled = 0;
    }
};

TEST_F(NoAudioDevice, TheGamePlaysOnSilently) {
    EXPECT_EQ(audio_open(), 1);
    GameFlowState flow = flow_step(FLOW_GAME_SETUP);
    // Fire pressed and released over and over: shots, hits and march notes all start sounds.
    for (int frame = 0; frame < 1200 && flow == FLOW_GAME; ++frame) {
        push_key(SDLK_SPACE, frame % 8 < 4);
        flow = flow_step(flow);
    }
    EXPECT_EQ(flow, FLOW_GAME);
    EXPECT_GE(shots_fired, 3);
    // The game-over screen silences voices too; nothing is there to hear it.
    EXPECT_EQ(flow_step(FLOW_GAME_OVER_SETUP), FLOW_GAME_OVER);
    EXPECT_EQ(audio_close(), 0);
}

}  // namespace
