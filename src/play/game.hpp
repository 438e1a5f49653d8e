// A game: its set-up and its frame, and the score, high score and lives.
#pragma once
#include <cstdint>

extern std::int32_t score;
extern std::int32_t hiscore;
extern std::int32_t lives;

void game_start();
int game_frame();  // 0 on the frame the game ends
