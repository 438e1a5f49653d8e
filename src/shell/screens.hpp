// The attract cycle's screens: logo, title with its start sequence, game over.
#pragma once
#include <cstdint>

extern std::int32_t screen_timer;
extern std::int32_t start_timer;

int logo_start();
int title_start();
int title_frame();  // 0 on the frame the start sequence ends
int game_over_start(std::int32_t score, std::int32_t hiscore);
