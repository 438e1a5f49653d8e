// Characters, strings, the score column's numbers and lives, and the playfield frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "display/text.hpp"
#include "play/game.hpp"
#include "support/test_support.hpp"
#include "support/window_text.hpp"

namespace {

// One queued cell: where, and which glyph (null for a black cell).
struct Cell {
    int x, y;
    const std::uint8_t* glyph;
    // Glyphs compare by address, not by pixels, so an expected glyph must be the very pointer
    // font_table holds.
    bool operator==(const Cell&) const = default;
};

// Lets a failed comparison print its cells readably. The glyph's code is found by searching the
// table from 0 up, so a glyph shared by 'A' and 'a' prints as 'A'; a pointer that isn't in the
// table prints as ?.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    os << "(" << c.x << "," << c.y << " ";
    for (int code = 0; code < 128; ++code)
        if (c.glyph && font_table[code] == c.glyph) return os << "'" << static_cast<char>(code) << "')";
    return os << (c.glyph ? "?" : "black") << ")";
}

// Every queued command as a character cell; a command that is no 8 x 8 cell fails the test.
std::vector<Cell> take_cells() {
    std::vector<Cell> cells;
    for (const DrawCommand& c : take_queue()) {
        EXPECT_EQ(c.w, 8);
        EXPECT_EQ(c.h, 8);
        EXPECT_EQ(c.grey, 0);
        cells.push_back({c.x, c.y, c.pixels});
    }
    return cells;
}

// The cast keeps a signed char from becoming a negative index; the table has 128 entries, so c
// must be plain ASCII.
const std::uint8_t* glyph(char c) { return font_table[static_cast<unsigned char>(c)]; }

// Asks the queue itself whether it is full, so the tests hold no copy of its capacity.
void fill_queue_to_the_brim() {
    while (!draw_queue_full()) push_fill(0, 0, 1, 1, 0);
}

// The queue is global state: it is emptied before a test against leftovers from elsewhere, and
// afterwards so that a queue filled on purpose isn't handed on.
class Text : public ::testing::Test {
protected:
    void SetUp() override { discard_queue(); }
    void TearDown() override { discard_queue(); }
};

}  // namespace

TEST_F(Text, GlyphQueuesItsCellOrABlackOne) {
    struct Case {
        int code;
        const std::uint8_t* want;
    };
    // Lower case reuses the capital's glyph. Space, '@' and the control codes have no glyph and
    // must paint a black cell rather than be skipped.
    const Case cases[] = {
        {'A', glyph('A')}, {'a', glyph('A')}, {'7', glyph('7')}, {'_', glyph('_')},
        {' ', nullptr},    {'@', nullptr},    {'\n', nullptr},   {127, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(push_glyph(16, 24, c.code), DRAW_QUEUED) << c.code;
        EXPECT_EQ(take_cells(), (std::vector<Cell>{{16, 24, c.want}})) << c.code;
    }
}

TEST_F(Text, GlyphRefusesCodesOutsideTheTable) {
    // Negative codes matter because a signed char holding a byte of 128 or more arrives as one.
    for (int code : {128, 200, -1, -128}) {
        EXPECT_EQ(push_glyph(0, 0, code), DRAW_REFUSED) << code;
        EXPECT_TRUE(take_queue().empty()) << code;
    }
}

TEST_F(Text, GlyphReportsAFullQueue) {
    fill_queue_to_the_brim();
    EXPECT_EQ(push_glyph(0, 0, 'A'), DRAW_QUEUE_FULL);
    EXPECT_EQ(push_glyph(0, 0, 300), DRAW_REFUSED);  // the code is judged first
}

TEST_F(Text, EmptyStringQueuesNothing) {
    EXPECT_EQ(push_text(0, 0, ""), 0);
    EXPECT_TRUE(take_queue().empty());
}

// Control codes are painted as black cells; bytes of 128 and above leave their cell alone.
TEST_F(Text, EveryByteTakesACell) {
    // The x positions count the bytes: 'x' is at 80, \xC8 owns 88 and queues nothing, so '!' lands
    // on 96.
    EXPECT_EQ(push_text(40, 48, "Hi\n\x01 x\xC8!"), 0);
    EXPECT_EQ(take_cells(), (std::vector<Cell>{{40, 48, glyph('H')},
                                               {48, 48, glyph('I')},
                                               {56, 48, nullptr},
                                               {64, 48, nullptr},
                                               {72, 48, nullptr},
                                               {80, 48, glyph('X')},
                                               {96, 48, glyph('!')}}));
}

TEST_F(Text, WrapsPastTheRightEdgeToTheLeftEdge) {
    // Two cells fit before the edge; C goes to x 0 and one line of 8 down, to y 108, not back to
    // the x where the string began.
    push_text(SCREEN_W - 16, 100, "ABC");
    EXPECT_EQ(take_cells(), (std::vector<Cell>{{SCREEN_W - 16, 100, glyph('A')},
                                               {SCREEN_W - 8, 100, glyph('B')},
                                               {0, 108, glyph('C')}}));
}

TEST_F(Text, StopsWhereTheLastLineReachesTheEdge) {
    push_text(SCREEN_W - 16, SCREEN_H - 8, "ABCDEF");
    EXPECT_EQ(take_cells(), (std::vector<Cell>{{SCREEN_W - 16, SCREEN_H - 8, glyph('A')},
                                               {SCREEN_W - 8, SCREEN_H - 8, glyph('B')}}));
}

// The budget counts every byte, the ones that draw nothing too.
TEST_F(Text, DrawsAtMostAThousandCharacters) {
    std::string text(1200, 'M');
    EXPECT_EQ(push_text(0, 0, text.c_str()), 0);
    EXPECT_EQ(take_queue().size(), 1000u);

    std::string skipped(600, '\xC8');
    // The 600 silent bytes use up 600 of the 1000, which leaves 400 for the M's.
    skipped += std::string(600, 'M');
    push_text(0, 0, skipped.c_str());
    EXPECT_EQ(take_queue().size(), 400u);
}

TEST_F(Text, AFullQueueLosesCharactersAndTheStringGoesOn) {
    fill_queue_to_the_brim();
    DrawCommand c;
    draw_queue_pop(&c);  // room for one
    // A takes the one free slot and B is lost, yet the call still returns 0, so its result doesn't
    // tell that characters are missing.
    EXPECT_EQ(push_text(0, 0, "AB"), 0);
    std::vector<DrawCommand> queued = take_queue();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back().pixels, glyph('A'));
    EXPECT_EQ(queued.back().x, 0);
}

TEST_F(Text, NumbersShowSixDigits) {
    struct Case {
        int value;
        const char* shown;
    };
    // Short values are padded with zeros and long ones keep their last six digits: 1234567 shows
    // 234567.
    const Case cases[] = {{0, "000000"}, {42, "000042"}, {999999, "999999"}, {1234567, "234567"}};
    for (const Case& c : cases) {
        draw_number(c.value, 40);
        std::vector<Cell> want;
        for (int i = 0; i < 6; ++i) want.push_back({SCREEN_W - 64 + 8 * i, 40, glyph(c.shown[i])});
        EXPECT_EQ(take_cells(), want) << c.value;
    }
}

TEST_F(Text, LivesShowTheCountAndUpToThreeIcons) {
    struct Case {
        int lives;
        const std::uint8_t* digit;  // expected cell; nullptr with queued_digit false: no cell
        bool queued_digit;
        int icons;
    };
    // The digit is the single character '0' + lives: 10 gives 58, ':', and -1 gives 47, '/'. For
    // 80 the sum is 128, a code push_glyph refuses, so no cell is queued, while the icons still
    // stop at three.
    const Case cases[] = {
        {0, glyph('0'), true, 0},  {2, glyph('2'), true, 2}, {5, glyph('5'), true, 3},
        {10, glyph(':'), true, 3}, {-1, glyph('/'), true, 0}, {80, nullptr, false, 3},
    };
    for (const Case& c : cases) {
        draw_lives(c.lives);
        std::vector<DrawCommand> got = take_queue();
        std::size_t first_icon = 0;
        if (c.queued_digit) {
            ASSERT_FALSE(got.empty()) << c.lives;
            EXPECT_EQ(got[0].pixels, c.digit) << c.lives;
            EXPECT_EQ(got[0].x, SCREEN_W - 64);
            EXPECT_EQ(got[0].y, 88);
            first_icon = 1;
        }
        // Three icon commands are expected whatever the count; a place without a life is a black
        // fill, which wipes an icon drawn there earlier.
        ASSERT_EQ(got.size(), first_icon + 3) << c.lives;
        for (int i = 0; i < 3; ++i) {
            const DrawCommand& icon = got[first_icon + i];
            EXPECT_EQ(icon.pixels, i < c.icons ? SPR_CANNON : nullptr) << c.lives << " icon " << i;
            EXPECT_EQ(icon.grey, 0);
            EXPECT_EQ(icon.x, SCREEN_W - 64 + 14 * i);
            EXPECT_EQ(icon.y, 96);
            EXPECT_EQ(icon.w, 13);
            EXPECT_EQ(icon.h, 8);
        }
    }
}

// The frame of a new game, read back from the window itself.
TEST_F(Text, PlayfieldPaintsTheFrameAndTheScoreColumn) {
    // hiscore is global, so it is put back for later tests. That happens before the first ASSERT,
    // which could leave the test early.
    const int saved_hiscore = hiscore;
    hiscore = 4321;
    push_fill(300, 300, 20, 20, 255);  // left over from the screen before
    draw_playfield();
    hiscore = saved_hiscore;

    EXPECT_EQ(present_enabled, 1);
    EXPECT_EQ(draw_queue.pending, 0);

    const WindowRect white[] = {
        {1, SCREEN_H - 17, SCREEN_W - 1, 16},  // ground bar
        {SCREEN_W - 80, 0, 2, SCREEN_H},       // divider
    };
    for (const WindowRect& r : white) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ASSERT_EQ(window_pixel(x, y), grey_pixel(255)) << x << "," << y;
    }
    EXPECT_TRUE(window_shows_text(SCREEN_W - 72, SCREEN_H - 120, "MIZL-"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 56, SCREEN_H - 112, "GROTH"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 72, 32, "SCORE"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 64, 40, "000000"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 72, 56, "HISCORE"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 64, 64, "004321"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 72, 80, "REST"));
    EXPECT_TRUE(window_shows_text(SCREEN_W - 64, 88, "2"));
    EXPECT_TRUE(window_shows_picture(SCREEN_W - 64, 96, 13, 8, SPR_CANNON));
    EXPECT_TRUE(window_shows_picture(SCREEN_W - 50, 96, 13, 8, SPR_CANNON));

    // The label block is as wide as the 7 letters of HISCORE (56) and covers y 32 to 95. The icon
    // strip is 13 + 1 + 13 = 27 wide, so a third icon, or remains of the leftover fill, would
    // count as stray pixels.
    const WindowRect drawn[] = {
        white[0], white[1],
        {SCREEN_W - 72, SCREEN_H - 120, 40, 8}, {SCREEN_W - 56, SCREEN_H - 112, 40, 8},
        {SCREEN_W - 72, 32, 56, 64},  // labels and digits down to the lives
        {SCREEN_W - 64, 96, 27, 8},   // two icons
    };
    // The 6 must match the number of entries in drawn.
    EXPECT_TRUE(window_black_outside(drawn, 6));
}
