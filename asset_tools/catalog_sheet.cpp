// Host tool: draws every sprite, every glyph and both pictures at 4x, each labelled in the
// game's own font, onto one sheet, and writes it as a binary PGM.
//
//   catalog_sheet OUT.pgm        (the `catalog` target turns it into docs/catalog.png)
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "display/sprites.hpp"

namespace {

// Draws into one global grey buffer, sheet, and writes its used rows at the end. All drawing of
// art, boxes and text comes down to plot, which clips at the buffer's edges. The section functions
// each take the y where they start and return the y below them, and main chains them from top to
// bottom. The backdrop must be laid first, since labels leave the pixels around their ink as they
// are.
constexpr int SHEET_W = 1344;
// Must hold the whole layout, because main writes as many rows as the sections add up to. With 8 x
// 8 glyphs and 62 of them drawn, the last section ends at y = 2280.
constexpr int SHEET_MAX_H = 2600;
constexpr int MARGIN = 16;
constexpr int ART_SCALE = 4;
constexpr std::uint8_t BACKDROP = 56;  // not black, so each opaque sprite shows its own rectangle
constexpr std::uint8_t LABEL_INK = 230;

std::uint8_t sheet[SHEET_MAX_H][SHEET_W];
int sheet_used_h = 0;

void plot(int x, int y, std::uint8_t g) {
    if (x < 0 || x >= SHEET_W || y < 0 || y >= SHEET_MAX_H) return;
    sheet[y][x] = g;
    if (y + 1 > sheet_used_h) sheet_used_h = y + 1;
}

void fill(int x, int y, int w, int h, std::uint8_t g) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) plot(x + i, y + j, g);
}

// Opaque, like the presenter paints it.
void blit(const std::uint8_t* pixels, int w, int h, int x, int y, int scale) {
    // Integer division repeats each source pixel scale times both ways: at scale 4, target column
    // 9 reads source column 2.
    for (int j = 0; j < h * scale; ++j)
        for (int i = 0; i < w * scale; ++i) plot(x + i, y + j, pixels[(j / scale) * w + i / scale]);
}

// Labels print only the ink, so they sit on the backdrop.
void label(const char* text, int x, int y, int scale) {
    for (int k = 0; text[k]; ++k) {
        // The mask keeps the index within the table's 128 entries. A character without a glyph,
        // such as the space, draws nothing but still takes up its cell.
        const std::uint8_t* glyph = font_table[static_cast<unsigned char>(text[k]) & 127];
        if (glyph)
            for (int j = 0; j < GLYPH_SIZE * scale; ++j)
                for (int i = 0; i < GLYPH_SIZE * scale; ++i)
                    if (glyph[(j / scale) * GLYPH_SIZE + i / scale])
                        plot(x + k * GLYPH_SIZE * scale + i, y + j, LABEL_INK);
    }
}

// Text as the game shows it: every cell opaque, spaces black.
void game_text(const char* text, int x, int y, int scale) {
    for (int k = 0; text[k]; ++k) {
        const std::uint8_t* glyph = font_table[static_cast<unsigned char>(text[k]) & 127];
        const int cx = x + k * GLYPH_SIZE * scale;
        if (glyph)
            blit(glyph, GLYPH_SIZE, GLYPH_SIZE, cx, y, scale);
        else
            fill(cx, y, GLYPH_SIZE * scale, GLYPH_SIZE * scale, 0);
    }
}

struct Entry {
    const char* name;
    const std::uint8_t* pixels;
    int w, h;
};

// ENTRY(SPR_SHOT) becomes {"SPR_SHOT", SPR_SHOT, SPR_SHOT_W, SPR_SHOT_H}, so label and size cannot
// drift apart from the array.
#define ENTRY(name) {#name, name, name##_W, name##_H}
// Kept by hand: a sprite added to the game appears on the sheet only once it is listed here.
const Entry SPRITES[] = {
    ENTRY(SPR_CANNON),         ENTRY(SPR_CANNON_BLAST_A),    ENTRY(SPR_CANNON_BLAST_B),
    ENTRY(SPR_SHOT),           ENTRY(SPR_BOMB),              ENTRY(SPR_BOMB_ZIGZAG),
    ENTRY(SPR_ALIEN1_A),       ENTRY(SPR_ALIEN1_B),          ENTRY(SPR_ALIEN2_A),
    ENTRY(SPR_ALIEN2_B),       ENTRY(SPR_ALIEN3_A),          ENTRY(SPR_ALIEN3_B),
    ENTRY(SPR_EXPLOSION),      ENTRY(SPR_SAUCER_A),          ENTRY(SPR_SAUCER_B),
    ENTRY(SPR_BUNKER),         ENTRY(SPR_BUNKER_DMG_TOP),    ENTRY(SPR_BUNKER_DMG_BOTTOM),
    ENTRY(SPR_BUNKER_DMG_RIGHT), ENTRY(SPR_BUNKER_DMG_LEFT),
};
const Entry PICTURES[] = {ENTRY(PIC_LOGO), ENTRY(PIC_TITLE)};
#undef ENTRY

// Returns the y below the section.
int draw_sprites(int y) {
    constexpr int columns = 3;
    // (1344 - 32) / 3 = 437 pixels, enough for the longest label, 21 characters of 16 pixels or
    // 336.
    constexpr int cell_w = (SHEET_W - 2 * MARGIN) / columns;
    // Eight rows of art, the border above and below, a label of 16 and a gap, 76 in all. A sprite
    // taller than 8 would run into its label's space or the next row.
    constexpr int cell_h = 8 * ART_SCALE + 8 + 16 + 20;
    int n = 0;
    for (const Entry& e : SPRITES) {
        const int x = MARGIN + (n % columns) * cell_w;
        const int top = y + (n / columns) * cell_h;
        // A black border of one sprite pixel, as on the playfield.
        fill(x, top, (e.w + 2) * ART_SCALE, (e.h + 2) * ART_SCALE, 0);
        blit(e.pixels, e.w, e.h, x + ART_SCALE, top + ART_SCALE, ART_SCALE);
        // The sprite at its real size beside it.
        fill(x + (e.w + 3) * ART_SCALE, top, e.w + 8, e.h + 8, 0);
        blit(e.pixels, e.w, e.h, x + (e.w + 3) * ART_SCALE + 4, top + 4, 1);
        label(e.name, x, top + (e.h + 2) * ART_SCALE + 4, 2);
        ++n;
    }
    // Rounds up so that a part-filled row counts: 20 sprites give (20 + 2) / 3 = 7 rows.
    return y + ((n + columns - 1) / columns) * cell_h;
}

int draw_font(int y) {
    constexpr int columns = 16;
    constexpr int cell_w = (SHEET_W - 2 * MARGIN) / columns;
    constexpr int cell_h = GLYPH_SIZE * ART_SCALE + 8 + 16 + 12;
    int n = 0;
    for (int code = 0; code < 128; ++code) {
        const std::uint8_t* glyph = font_table[code];
        bool shared = false;
        // Compares pointers, not pixels: a code whose pointer already appeared under a lower code
        // is skipped, so each shared glyph is drawn once, under its lowest code.
        for (int earlier = 0; earlier < code; ++earlier) shared |= font_table[earlier] == glyph;
        if (!glyph || shared) continue;
        const int x = MARGIN + (n % columns) * cell_w;
        const int top = y + (n / columns) * cell_h;
        blit(glyph, GLYPH_SIZE, GLYPH_SIZE, x, top, ART_SCALE);
        char number[8];
        std::snprintf(number, sizeof number, "%d", code);
        label(number, x, top + GLYPH_SIZE * ART_SCALE + 6, 2);
        ++n;
    }
    y += ((n + columns - 1) / columns) * cell_h;
    game_text(" THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG: 0123456789 ", MARGIN, y, 2);
    game_text(" lower case shares the capitals, [A-Z] (\"!?\"); $5 & 10% ", MARGIN, y + 16, 2);
    game_text(" SCORE 001230  HISCORE 004560  REST 2  #*+/<=>\\^_' ", MARGIN, y + 32, 2);
    // Three lines of text 16 pixels apart, then a gap of 20.
    return y + 48 + 20;
}

int draw_pictures(int y) {
    for (const Entry& e : PICTURES) {
        label(e.name, MARGIN, y, 2);
        y += 24;
        // The widest picture takes 320 * 4 = 1280 pixels, which fits between the margins.
        blit(e.pixels, e.w, e.h, MARGIN, y, ART_SCALE);
        y += e.h * ART_SCALE + 20;
    }
    return y;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalog_sheet OUT.pgm\n");
        return 2;
    }
    std::memset(sheet, BACKDROP, sizeof sheet);
    int y = MARGIN;
    label("MIZL-GROTH ART CATALOG, ALL AT 4X", MARGIN, y, 3);
    y += 40;
    label("SPRITES", MARGIN, y, 2);
    y = draw_sprites(y + 24);
    label("FONT: 62 GLYPHS, LOWER CASE SHARES THE CAPITALS", MARGIN, y, 2);
    y = draw_font(y + 24);
    label("PICTURES", MARGIN, y, 2);
    y = draw_pictures(y + 24);
    // The height comes from the layout, not from the lowest pixel plotted, so the gap below the
    // last picture is kept.
    sheet_used_h = y;

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    std::fprintf(f, "P5\n%d %d\n255\n", SHEET_W, sheet_used_h);
    // Rows lie end to end in sheet and are exactly as wide as the header says, so a single write
    // covers them all.
    std::fwrite(sheet, 1, static_cast<std::size_t>(SHEET_W) * sheet_used_h, f);
    return std::fclose(f) == 0 ? 0 : 1;
}
