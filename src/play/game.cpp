// Stand-in game until play is built: an empty field that only reads input.
#include "play/game.hpp"

#include "display/presenter.hpp"
#include "input/input.hpp"

std::int32_t score = 0;
std::int32_t hiscore = 0;
std::int32_t lives = 0;

void game_start() {
    reset_screen();
    present_enabled = 1;
}

int game_frame() {
    present_frame();
    poll_input();
    return 1;
}
