// The program: start-up, the cycle of screens and game, shut-down.
#pragma once

enum GameFlowState : int {
    FLOW_START = 0,
    FLOW_LOGO_SETUP = 1,
    FLOW_LOGO = 2,
    FLOW_TITLE_SETUP = 3,
    FLOW_TITLE = 4,
    FLOW_GAME_SETUP = 5,
    FLOW_GAME = 6,
    FLOW_GAME_OVER_SETUP = 7,
    FLOW_GAME_OVER = 8,
};

constexpr int LOGO_FRAMES = 180;
constexpr int LOGO_POLL_BELOW = 120;  // the logo reads fire once its timer is below this
constexpr int GAME_OVER_FRAMES = 300;
constexpr int GAME_OVER_POLL_BELOW = 240;

// One pass of the cycle: performs the state's step and returns the next state.
GameFlowState flow_step(GameFlowState state);

int game_main(int argc, char** argv);
