// The build profile: every derived position against the table of both programs.
#include <gtest/gtest.h>

#include <string_view>

#include "build_profile.hpp"

namespace {

// Layout constants and position functions of the build are compared with literal numbers written
// out for two profiles. The profile name picks the column at compile time, and a name other than
// "wqhd" selects hd. One build therefore checks one column, and a changed formula needs a run
// under both profiles. Two further tests cover values and spacings that do not depend on the
// profile.
constexpr bool WQHD = std::string_view(MIZL_PROFILE_NAME) == "wqhd";

struct Derived {
    const char* what;
    int value;
    int wqhd;
    int hd;
};

// The gap between the columns shows what a position hangs on. Those tied to the right edge differ
// by 600, the difference in screen width, and those tied to the bottom by 320; centred ones such
// as the logo differ by half, 300 and 160. Formation positions follow the grid instead: the last
// column is 16 + 139 * 16 = 2240 or 16 + 99 * 16 = 1600.
const Derived DERIVED[] = {
    {"SCREEN_W", SCREEN_W, 2500, 1900},
    {"SCREEN_H", SCREEN_H, 1300, 980},
    {"FORMATION_COLS", FORMATION_COLS, 140, 100},
    {"FORMATION_ROWS", FORMATION_ROWS, 60, 40},
    {"FORMATION_SIZE", FORMATION_SIZE, 8400, 4000},
    {"ALIEN_STEPS_PER_FRAME", ALIEN_STEPS_PER_FRAME, 70, 50},
    {"BUNKER_COUNT", BUNKER_COUNT, 40, 32},
    {"BLOCKS_PER_ROW", BLOCKS_PER_ROW, 240, 192},
    {"bunker blocks in all", BUNKER_BLOCK_COUNT, 480, 384},
    {"text wrap x", TEXT_WRAP_X, 2492, 1892},
    {"text stop y", TEXT_STOP_Y, 1292, 972},
    {"ground bar y", GROUND_Y, 1283, 963},
    {"ground bar w", GROUND_W, 2499, 1899},
    {"divider x", DIVIDER_X, 2420, 1820},
    {"title line 1 x", TITLE_LINE1_X, 2428, 1828},
    {"title line 1 y", TITLE_LINE1_Y, 1180, 860},
    {"title line 2 x", TITLE_LINE2_X, 2444, 1844},
    {"title line 2 y", TITLE_LINE2_Y, 1188, 868},
    {"labels x", LABEL_X, 2428, 1828},
    {"first score digit x", DIGITS_X, 2436, 1836},
    {"last score digit x", DIGITS_X + 8 * 5, 2476, 1876},
    {"lives digit x", LIVES_X, 2436, 1836},
    {"third icon x", ICONS_X + 2 * ICON_STEP, 2464, 1864},
    {"last formation column x", formation_col_x(FORMATION_COLS - 1), 2240, 1600},
    {"bottom formation row y", formation_row_y(0), 784, 544},
    {"top formation row y", formation_row_y(FORMATION_ROWS - 1), 76, 76},
    {"landing y", LANDING_Y, 1268, 948},
    {"right turn x", RIGHT_TURN_X, 2405, 1805},
    {"cannon row", CANNON_Y, 1275, 955},
    {"cannon right limit", CANNON_MAX_X, 2406, 1806},
    {"new shot y", SHOT_START_Y, 1271, 951},
    {"bomb floor", BOMB_FLOOR_Y, 1275, 955},
    {"bunker top row y", BUNKER_TOP_Y, 1243, 923},
    {"bunker bottom row y", BUNKER_BOTTOM_Y, 1251, 931},
    {"bunker band top", BUNKER_BAND_TOP, 1244, 924},
    {"bunker band bottom", BUNKER_BAND_BOTTOM, 1258, 938},
    {"bunker top row below", BUNKER_TOP_ROW_BELOW, 1252, 932},
    {"last bunker's right edge", bunker_block_x(BUNKER_COUNT - 1, 5) + 3, 2231, 1783},
    {"saucer pass steps", SAUCER_PASS_STEPS, 2404, 1804},
    {"saucer leftward start", SAUCER_LEFTWARD_START_X, 2412, 1812},
    {"logo x", LOGO_X, 1170, 870},
    {"logo y", LOGO_Y, 622, 462},
    {"title picture x", TITLE_PIC_X, 1090, 790},
    {"title picture y", TITLE_PIC_Y, 490, 330},
    {"prompt x", PROMPT_X, 1206, 906},
    {"prompt y", PROMPT_Y, 710, 550},
    {"game over x", GAME_OVER_X, 2304, 1704},
};

TEST(Profile, EveryValueMatchesItsProgram) {
    for (const Derived& d : DERIVED) {
        EXPECT_EQ(d.value, WQHD ? d.wqhd : d.hd) << d.what;
    }
}

TEST(Profile, PositionsFromTheTopAndLeftAreTheSameInBoth) {
    EXPECT_EQ(formation_col_x(0), 16);
    // Row 0 is the bottom row, so the highest index is the one at a fixed distance from the top.
    EXPECT_EQ(formation_row_y(FORMATION_ROWS - 1), 76);
    EXPECT_EQ(bunker_block_x(0, 0), 24);
    // Bunkers repeat every 80 - 24 = 56 pixels.
    EXPECT_EQ(bunker_block_x(1, 0), 80);
    EXPECT_EQ(GAME_OVER_Y, 116);
    EXPECT_EQ(SCORE_Y, 40);
    EXPECT_EQ(HISCORE_Y, 64);
}

TEST(Profile, NewWaveRowsStepBy12) {
    // Starting at 1 keeps r - 1 a valid row. Y falls as the row number rises, so the lower row
    // comes first in the subtraction; 59 steps of 12 from 784 end at 76.
    for (int r = 1; r < FORMATION_ROWS; ++r) {
        EXPECT_EQ(formation_row_y(r - 1) - formation_row_y(r), 12) << "row " << r;
    }
}

}  // namespace
