// Every sprite and picture of the game: constant grey bitmaps, row-major, 0 black to 255 white.
// The data is compiled from the text art and images in assets/; sizes travel with every draw.
#pragma once
#include <cstdint>

#define MIZL_SPRITE(name, w, h)             \
    constexpr int name##_W = (w);           \
    constexpr int name##_H = (h);           \
    extern const std::uint8_t name[(w) * (h)]

MIZL_SPRITE(SPR_CANNON, 13, 8);
MIZL_SPRITE(SPR_CANNON_BLAST_A, 13, 8);
MIZL_SPRITE(SPR_CANNON_BLAST_B, 13, 8);
MIZL_SPRITE(SPR_SHOT, 3, 8);
MIZL_SPRITE(SPR_BOMB, 3, 8);
MIZL_SPRITE(SPR_BOMB_ZIGZAG, 3, 8);
MIZL_SPRITE(SPR_ALIEN1_A, 12, 8);
MIZL_SPRITE(SPR_ALIEN1_B, 12, 8);
MIZL_SPRITE(SPR_ALIEN2_A, 10, 8);
MIZL_SPRITE(SPR_ALIEN2_B, 10, 8);
MIZL_SPRITE(SPR_ALIEN3_A, 8, 8);
MIZL_SPRITE(SPR_ALIEN3_B, 8, 8);
MIZL_SPRITE(SPR_EXPLOSION, 8, 8);
MIZL_SPRITE(SPR_SAUCER_A, 16, 8);
MIZL_SPRITE(SPR_SAUCER_B, 16, 8);
MIZL_SPRITE(SPR_BUNKER, 4, 8);
MIZL_SPRITE(SPR_BUNKER_DMG_TOP, 4, 8);
MIZL_SPRITE(SPR_BUNKER_DMG_BOTTOM, 4, 8);
MIZL_SPRITE(SPR_BUNKER_DMG_RIGHT, 4, 8);
MIZL_SPRITE(SPR_BUNKER_DMG_LEFT, 4, 8);

MIZL_SPRITE(PIC_LOGO, 162, 58);
MIZL_SPRITE(PIC_TITLE, 320, 240);

#undef MIZL_SPRITE

// The font: 128 entries by character code, each an 8 x 8 glyph or null.
constexpr int GLYPH_SIZE = 8;
extern const std::uint8_t* const font_table[128];
