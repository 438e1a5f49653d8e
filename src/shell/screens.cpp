// Stand-in screens until the attract cycle is built: blank screens that keep the cycle's timing.
#include "shell/screens.hpp"

#include "display/presenter.hpp"
#include "input/input.hpp"

std::int32_t screen_timer = 0;
std::int32_t start_timer = 0;

int logo_start() {
    reset_screen();
    present_enabled = 1;
    screen_timer = 180;
    return 0;
}

int title_start() {
    reset_screen();
    present_enabled = 1;
    screen_timer = 0;
    start_timer = 0;
    return 0;
}

int title_frame() {
    present_frame();
    poll_input();
    return (player_buttons() & PAD_FIRE) != 0 ? 0 : 1;
}

int game_over_start(std::int32_t, std::int32_t) {
    reset_screen();
    present_enabled = 1;
    screen_timer = 300;
    return 0;
}
