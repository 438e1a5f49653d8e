// Build profile of mizlgroth_wqhd: a 2500 x 1300 window against 140 x 60 aliens.
// Only this program's include path can reach this header; everything else derives from it.
#pragma once

#define MIZL_PROFILE_NAME "wqhd"

constexpr int SCREEN_W = 2500;
constexpr int SCREEN_H = 1300;
constexpr int FORMATION_COLS = 140;
constexpr int FORMATION_ROWS = 60;
constexpr int ALIEN_STEPS_PER_FRAME = 70;
constexpr int BUNKER_COUNT = 40;

#include "shell/profile_derived.hpp"
