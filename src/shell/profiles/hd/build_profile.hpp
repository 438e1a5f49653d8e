// Build profile of mizlgroth_hd: a 1900 x 980 window against 100 x 40 aliens.
// Only this program's include path can reach this header; everything else derives from it.
#pragma once

#define MIZL_PROFILE_NAME "hd"

constexpr int SCREEN_W = 1900;
constexpr int SCREEN_H = 980;
constexpr int FORMATION_COLS = 100;
constexpr int FORMATION_ROWS = 40;
constexpr int ALIEN_STEPS_PER_FRAME = 50;
constexpr int BUNKER_COUNT = 32;

#include "shell/profile_derived.hpp"
