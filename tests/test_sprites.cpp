// The sprite catalog and the font: sizes, grey levels, the shapes the game relies on, and which
// character codes carry which glyph.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "display/sprites.hpp"

namespace {

// Holds the sprites and the font to the sizes, greys and shapes that drawing relies on, reading
// the pixel arrays directly without a window or queue. A picture is one byte of grey a pixel, row
// after row, and at() finds a pixel by column and row. The SPRITES table sets each declared size
// against the wanted one and lists the exact greys; later tests write some of those sizes as plain
// numbers, so look at a size failure first. The font tests settle which codes have a glyph, then
// where its ink may lie.
struct SpriteCase {
    const char* name;
    const std::uint8_t* pixels;
    int w, h;            // as the header declares them
    int want_w, want_h;  // as the game is drawn
    std::set<int> greys;
};

// Takes the name as text, as the pixel array and as the stem of the header's _W and _H constants,
// so the declared size cannot be mistyped here. The greys come last as variable arguments because
// their list contains commas.
#define CASE(name, w, h, ...) SpriteCase{#name, name, name##_W, name##_H, w, h, {__VA_ARGS__}}
// The full bunker block is solid, so 0 is missing from its greys; the two cannon blasts are the
// only pictures with the middle grey 128.
const SpriteCase SPRITES[] = {
    CASE(SPR_CANNON, 13, 8, 0, 255),
    CASE(SPR_CANNON_BLAST_A, 13, 8, 0, 128, 255),
    CASE(SPR_CANNON_BLAST_B, 13, 8, 0, 128, 255),
    CASE(SPR_SHOT, 3, 8, 0, 255),
    CASE(SPR_BOMB, 3, 8, 0, 255),
    CASE(SPR_BOMB_ZIGZAG, 3, 8, 0, 255),
    CASE(SPR_ALIEN1_A, 12, 8, 0, 255),
    CASE(SPR_ALIEN1_B, 12, 8, 0, 255),
    CASE(SPR_ALIEN2_A, 10, 8, 0, 255),
    CASE(SPR_ALIEN2_B, 10, 8, 0, 255),
    CASE(SPR_ALIEN3_A, 8, 8, 0, 255),
    CASE(SPR_ALIEN3_B, 8, 8, 0, 255),
    CASE(SPR_EXPLOSION, 8, 8, 0, 255),
    CASE(SPR_SAUCER_A, 16, 8, 0, 255),
    CASE(SPR_SAUCER_B, 16, 8, 0, 255),
    CASE(SPR_BUNKER, 4, 8, 255),
    CASE(SPR_BUNKER_DMG_TOP, 4, 8, 0, 255),
    CASE(SPR_BUNKER_DMG_BOTTOM, 4, 8, 0, 255),
    CASE(SPR_BUNKER_DMG_RIGHT, 4, 8, 0, 255),
    CASE(SPR_BUNKER_DMG_LEFT, 4, 8, 0, 255),
};
#undef CASE

// Returns int, so that a failed check prints a number and not a character. Nothing checks the
// range: w must be the picture's own width, or the rows shift.
int at(const std::uint8_t* pixels, int w, int x, int y) { return pixels[y * w + x]; }

// Whether every non-black pixel of the sprite satisfies `keep(x, y)`.
template <typename Keep>
bool black_only_where(const std::uint8_t* pixels, int w, int h, Keep keep) {
    // Only pixels of value 0 are put to keep, and the first one it rejects ends the search. Pixels
    // of other greys are passed over, so a picture without black gives true.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(pixels, w, x, y) == 0 && !keep(x, y)) return false;
    return true;
}

bool row_full(const std::uint8_t* pixels, int w, int y, int grey) {
    for (int x = 0; x < w; ++x)
        if (at(pixels, w, x, y) != grey) return false;
    return true;
}

}  // namespace

TEST(Sprites, EachHasItsSizeAndExactlyItsGreys) {
    for (const SpriteCase& s : SPRITES) {
        EXPECT_EQ(s.w, s.want_w) << s.name;
        EXPECT_EQ(s.h, s.want_h) << s.name;
        // A set keeps one of each value, so equality fails for a missing grey as well as for an
        // extra one.
        const std::set<int> seen(s.pixels, s.pixels + s.w * s.h);
        EXPECT_EQ(seen, s.greys) << s.name;
    }
}

TEST(Sprites, CannonIsSymmetricWithABarrelTipAndAFullBase) {
    // Compares column x with its mirror: in a width of 13, column 0 meets 12 and column 6 meets
    // itself. That middle column, 13 / 2 = 6, is where the barrel tip must be in row 0.
    for (int y = 0; y < SPR_CANNON_H; ++y)
        for (int x = 0; x < SPR_CANNON_W; ++x)
            EXPECT_EQ(at(SPR_CANNON, SPR_CANNON_W, x, y),
                      at(SPR_CANNON, SPR_CANNON_W, SPR_CANNON_W - 1 - x, y))
                << x << "," << y;
    for (int x = 0; x < SPR_CANNON_W; ++x)
        EXPECT_EQ(at(SPR_CANNON, SPR_CANNON_W, x, 0), x == SPR_CANNON_W / 2 ? 255 : 0) << x;
    EXPECT_TRUE(row_full(SPR_CANNON, SPR_CANNON_W, SPR_CANNON_H - 1, 255));
}

TEST(Sprites, BlastsKeepTheBaseRowUnderDifferentSparks) {
    for (const std::uint8_t* blast : {SPR_CANNON_BLAST_A, SPR_CANNON_BLAST_B}) {
        EXPECT_TRUE(row_full(blast, SPR_CANNON_W, SPR_CANNON_H - 1, 255));
        // Takes the rows above the base only, 13 * 7 = 91 bytes. The base row is all 255 and would
        // otherwise satisfy the check for that grey by itself.
        std::set<int> above(blast, blast + SPR_CANNON_W * (SPR_CANNON_H - 1));
        EXPECT_TRUE(above.count(128) && above.count(255));
    }
    EXPECT_NE(std::memcmp(SPR_CANNON_BLAST_A, SPR_CANNON_BLAST_B, SPR_CANNON_W * SPR_CANNON_H), 0);
}

TEST(Sprites, ThePosesOfEveryAnimationDiffer) {
    struct Pair {
        const std::uint8_t* a;
        const std::uint8_t* b;
        int bytes;
    };
    const Pair pairs[] = {
        {SPR_ALIEN1_A, SPR_ALIEN1_B, SPR_ALIEN1_A_W * 8},
        {SPR_ALIEN2_A, SPR_ALIEN2_B, SPR_ALIEN2_A_W * 8},
        {SPR_ALIEN3_A, SPR_ALIEN3_B, SPR_ALIEN3_A_W * 8},
        {SPR_SAUCER_A, SPR_SAUCER_B, SPR_SAUCER_A_W * 8},
        {SPR_BOMB, SPR_BOMB_ZIGZAG, SPR_BOMB_W * 8},
    };
    for (const Pair& p : pairs) {
        int differing = 0;
        // Adds 1 for each pixel that differs. Both poses are read with one length, so they must
        // have the same size.
        for (int i = 0; i < p.bytes; ++i) differing += p.a[i] != p.b[i];
        EXPECT_GE(differing, 4) << "poses too alike to read as motion";
    }
}

TEST(Sprites, ExplosionIsARingWithAnEmptyCentre) {
    // Columns and rows 2 to 5 are the middle 4 by 4 pixels of the 8 by 8 picture.
    for (int y = 2; y <= 5; ++y)
        for (int x = 2; x <= 5; ++x) EXPECT_EQ(at(SPR_EXPLOSION, 8, x, y), 0) << x << "," << y;
}

// Each damage picture loses pixels on its own side only, and bites into that very edge.
TEST(Sprites, BunkerDamageBitesTheNamedSide) {
    struct Bite {
        const char* name;
        const std::uint8_t* pixels;
        bool (*on_side)(int x, int y);
        bool (*on_edge)(int x, int y);
    };
    // For each side, the first rule gives the area where black is allowed and the second the
    // outermost row or column. The top picture may be black in rows 0 to 2 and must be black
    // somewhere in row 0.
    const Bite bites[] = {
        {"top", SPR_BUNKER_DMG_TOP, [](int, int y) { return y <= 2; },
         [](int, int y) { return y == 0; }},
        {"bottom", SPR_BUNKER_DMG_BOTTOM, [](int, int y) { return y >= 5; },
         [](int, int y) { return y == 7; }},
        {"right", SPR_BUNKER_DMG_RIGHT, [](int x, int) { return x >= 2; },
         [](int x, int) { return x == 3; }},
        {"left", SPR_BUNKER_DMG_LEFT, [](int x, int) { return x <= 1; },
         [](int x, int) { return x == 0; }},
    };
    for (const Bite& b : bites) {
        EXPECT_TRUE(black_only_where(b.pixels, 4, 8, b.on_side)) << b.name;
        // Turned round on purpose: the inner call is true when no black pixel lies on the edge, so
        // expecting false demands at least one there.
        EXPECT_FALSE(black_only_where(b.pixels, 4, 8, [&](int x, int y) { return !b.on_edge(x, y); }))
            << b.name << " edge has no bite";
    }
}

// ---- font --------------------------------------------------------------------------------------

namespace {

enum class Entry { none, own, shares_capital };

Entry expected_entry(int code) {
    // The gap at 64 leaves out @, and the range up to 95 takes in the signs after Z as well as the
    // capitals.
    if ((code >= 33 && code <= 63) || (code >= 65 && code <= 95)) return Entry::own;
    if (code >= 97 && code <= 122) return Entry::shares_capital;
    return Entry::none;  // control codes, space, @, `, { | } ~ and 127
}

bool has_ink(const std::uint8_t* glyph) {
    for (int i = 0; i < 64; ++i)
        if (glyph[i]) return true;
    return false;
}

}  // namespace

TEST(Font, EveryCodeHasTheEntryItsCharacterCalls) {
    for (int code = 0; code < 128; ++code) {
        const std::uint8_t* glyph = font_table[code];
        switch (expected_entry(code)) {
            case Entry::none:
                EXPECT_EQ(glyph, nullptr) << code;
                break;
            case Entry::own:
                // Must stop the test on a null glyph, because has_ink reads 64 bytes through the
                // pointer.
                ASSERT_NE(glyph, nullptr) << code;
                EXPECT_TRUE(has_ink(glyph)) << code;
                for (int other = 0; other < 128; ++other) {
                    // For a capital the added term is 32, so A at 65 may share its glyph with a at
                    // 97. For other codes the comparison gives 0 and only the code itself is
                    // skipped.
                    if (other != code && other != code + 32 * (code >= 65 && code <= 90)) {
                        EXPECT_NE(font_table[other], glyph) << code << " shared with " << other;
                    }
                }
                break;
            case Entry::shares_capital:
                // Compares pointers: a small letter must use the capital's very array, and a copy
                // with the same pixels would fail.
                EXPECT_EQ(glyph, font_table[code - 32]) << code;
                break;
        }
    }
}

TEST(Font, GlyphsKeepTheirCellMetrics) {
    for (int code = 0; code < 128; ++code) {
        const std::uint8_t* g = font_table[code];
        if (!g) continue;
        const bool tail = code == ',' || code == ';';
        // Small letters are left out without loss, since they point to the capitals' glyphs, which
        // are checked under their own codes.
        const bool letter_or_digit =
            (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int v = g[y * 8 + x];
                EXPECT_TRUE(v == 0 || v == 255) << code;
                if (!v) continue;
                // Column 7 and, except for the two tails, row 7 stay empty, so glyphs set 8 pixels
                // apart do not touch their neighbours.
                EXPECT_NE(x, 7) << "ink in the gap column, code " << code;
                if (!tail) {
                    EXPECT_NE(y, 7) << "ink in the gap row, code " << code;
                }
                if (letter_or_digit) {
                    EXPECT_TRUE(x >= 1 && x <= 5) << "letter wider than 5, code " << code;
                }
            }
    }
}

TEST(Font, CommaAndSemicolonHangTheirTailsIntoTheGapRow) {
    for (int code : {',', ';'}) {
        bool tail = false;
        // Row 7 starts at byte 56, and one inked pixel in it is enough. The metrics test merely
        // permits these tails; this one requires them.
        for (int x = 0; x < 8; ++x) tail |= font_table[code][7 * 8 + x] != 0;
        EXPECT_TRUE(tail) << static_cast<char>(code);
    }
}
