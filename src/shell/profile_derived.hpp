// Every position that follows from a build profile's base constants.
// Included only from a profile's build_profile.hpp, after its base constants; never directly.
#pragma once

#ifndef MIZL_PROFILE_NAME
#error "include build_profile.hpp, not profile_derived.hpp"
#endif

constexpr int FORMATION_SIZE = FORMATION_COLS * FORMATION_ROWS;
constexpr int BLOCKS_PER_ROW = 6 * BUNKER_COUNT;
constexpr int BUNKER_BLOCK_COUNT = 2 * BLOCKS_PER_ROW;

static_assert(SCREEN_W % 2 == 0 && SCREEN_H % 2 == 0, "the screens centre on exact halves");

// Text: the pen wraps past this x, and stops when a wrap takes it past this y.
constexpr int TEXT_WRAP_X = SCREEN_W - 8;
constexpr int TEXT_STOP_Y = SCREEN_H - 8;

// Playfield frame and score column.
constexpr int GROUND_X = 1;
constexpr int GROUND_Y = SCREEN_H - 17;
constexpr int GROUND_W = SCREEN_W - 1;
constexpr int GROUND_H = 16;
constexpr int DIVIDER_X = SCREEN_W - 80;
constexpr int DIVIDER_W = 2;
constexpr int TITLE_LINE1_X = SCREEN_W - 72;
constexpr int TITLE_LINE1_Y = SCREEN_H - 120;
constexpr int TITLE_LINE2_X = SCREEN_W - 56;
constexpr int TITLE_LINE2_Y = SCREEN_H - 112;
constexpr int LABEL_X = SCREEN_W - 72;
constexpr int SCORE_LABEL_Y = 32;
constexpr int HISCORE_LABEL_Y = 56;
constexpr int REST_LABEL_Y = 80;
constexpr int DIGITS_X = SCREEN_W - 64;  // first of the six digit cells
constexpr int SCORE_Y = 40;
constexpr int HISCORE_Y = 64;
constexpr int LIVES_X = SCREEN_W - 64;
constexpr int LIVES_Y = 88;
constexpr int ICONS_X = SCREEN_W - 64;  // spare-cannon icon i sits at ICONS_X + ICON_STEP * i
constexpr int ICON_STEP = 14;
constexpr int ICONS_Y = 96;

// Formation.
constexpr int formation_col_x(int col) { return 16 * (col + 1); }
constexpr int formation_row_y(int row) { return 76 + 12 * (FORMATION_ROWS - 1 - row); }
constexpr int LANDING_Y = SCREEN_H - 32;     // a descent to this y or below lands
constexpr int RIGHT_TURN_X = SCREEN_W - 95;  // the rightmost alien at or past this x turns the march

// Cannon, shot and bombs.
constexpr int CANNON_Y = SCREEN_H - 25;
constexpr int CANNON_MAX_X = SCREEN_W - 94;  // the cannon moves right only while left of this
// A new shot starts four rows below the cannon's top, so that its first move tests and draws
// it just above the cannon, where the bottom row of aliens stands one descent before landing.
constexpr int SHOT_START_Y = SCREEN_H - 29;
constexpr int BOMB_FLOOR_Y = SCREEN_H - 25;

// Bunkers.
constexpr int BUNKER_TOP_Y = SCREEN_H - 57;
constexpr int BUNKER_BOTTOM_Y = SCREEN_H - 49;
constexpr int bunker_block_x(int bunker, int col) { return 24 + 56 * bunker + 4 * col; }
constexpr int BUNKER_BAND_TOP = SCREEN_H - 56;     // points from here ...
constexpr int BUNKER_BAND_BOTTOM = SCREEN_H - 42;  // ... to here, both included, meet bunkers
constexpr int BUNKER_TOP_ROW_BELOW = SCREEN_H - 48;  // points above this row test the top row

// Saucer.
constexpr int SAUCER_PASS_STEPS = SCREEN_W - 96;
constexpr int SAUCER_LEFTWARD_START_X = SCREEN_W - 88;
constexpr int SAUCER_RIGHTWARD_START_X = 8;

// Attract screens.
constexpr int LOGO_X = SCREEN_W / 2 - 80;
constexpr int LOGO_Y = SCREEN_H / 2 - 28;
constexpr int TITLE_PIC_X = SCREEN_W / 2 - 160;
constexpr int TITLE_PIC_Y = SCREEN_H / 2 - 160;
constexpr int PROMPT_X = SCREEN_W / 2 - 44;
constexpr int PROMPT_Y = SCREEN_H / 2 + 60;
constexpr int GAME_OVER_X = SCREEN_W - 196;
constexpr int GAME_OVER_Y = 116;

static_assert(bunker_block_x(BUNKER_COUNT - 1, 5) + 4 <= DIVIDER_X, "bunkers stay left of the divider");
static_assert(formation_col_x(FORMATION_COLS - 1) < RIGHT_TURN_X, "a new wave starts inside the turns");
