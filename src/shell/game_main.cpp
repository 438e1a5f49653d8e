#include "shell/game_main.hpp"

#include <SDL.h>

#include <cstdlib>

#include "display/lost_display.hpp"
#include "display/presenter.hpp"
#include "display/video_start.hpp"
#include "input/input.hpp"
#include "play/game.hpp"
#include "shell/screens.hpp"
#include "sound/mixer.hpp"

// The logo and game-over screens are countdowns: no input while the timer is at or above
// `poll_below`, then fire cuts the screen short.
static bool countdown_frame(std::int32_t poll_below) {
    present_frame();
    std::int32_t t = screen_timer;
    if (t >= poll_below) {
        t -= 1;
    } else {
        poll_input();
        t = (player_buttons() & PAD_FIRE) != 0 ? 0 : t - 1;
    }
    screen_timer = t;
    return t <= 0;
}

GameFlowState flow_step(GameFlowState state) {
    switch (state) {
    case FLOW_START:
        hiscore = 0;
        return FLOW_LOGO_SETUP;
    case FLOW_LOGO_SETUP:
        logo_start();
        return FLOW_LOGO;
    case FLOW_LOGO:
        return countdown_frame(LOGO_POLL_BELOW) ? FLOW_TITLE_SETUP : FLOW_LOGO;
    case FLOW_TITLE_SETUP:
        title_start();
        return FLOW_TITLE;
    case FLOW_TITLE:
        return title_frame() == 0 ? FLOW_GAME_SETUP : FLOW_TITLE;
    case FLOW_GAME_SETUP:
        game_start();
        return FLOW_GAME;
    case FLOW_GAME:
        return game_frame() == 0 ? FLOW_GAME_OVER_SETUP : FLOW_GAME;
    case FLOW_GAME_OVER_SETUP:
        game_over_start(score, hiscore);
        return FLOW_GAME_OVER;
    case FLOW_GAME_OVER:
        return countdown_frame(GAME_OVER_POLL_BELOW) ? FLOW_LOGO_SETUP : FLOW_GAME_OVER;
    }
    return FLOW_START;
}

int game_main(int argc, char** argv) {
    (void)argc;  // the command line is accepted and ignored
    (void)argv;
    if (video_init() != 0) {
        std::exit(-1);
    }
    open_joysticks();
    audio_open();  // without an audio device the game simply stays silent

    GameFlowState state = FLOW_START;
    while (quit_requested() == 0) {
        state = flow_step(state);
    }
    // A display that went away is a failure, not the player's quit: 1, as a lost X server gives.
    const int status = display_lost();

    audio_close();
    close_joysticks();
    SDL_FreeSurface(screen_surface);
    screen_surface = nullptr;
    return status;
}
