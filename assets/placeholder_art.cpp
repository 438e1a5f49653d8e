// Placeholder art until the art pipeline lands: every sprite blank, no glyphs.
#include "display/sprites.hpp"

// Defines pixel arrays for drawing orders to point at, one grey byte per pixel, row by row, so a
// length is width times height: 13 * 8 gives 104 bytes. The bytes are zero but the addresses are
// not null, so a sprite order still takes the painter's copying path and comes out black.
const std::uint8_t SPR_CANNON[13 * 8] = {};
const std::uint8_t SPR_CANNON_BLAST_A[13 * 8] = {};
const std::uint8_t SPR_CANNON_BLAST_B[13 * 8] = {};
const std::uint8_t SPR_SHOT[3 * 8] = {};
const std::uint8_t SPR_BOMB[3 * 8] = {};
const std::uint8_t SPR_BOMB_ZIGZAG[3 * 8] = {};
const std::uint8_t SPR_ALIEN1_A[12 * 8] = {};
const std::uint8_t SPR_ALIEN1_B[12 * 8] = {};
const std::uint8_t SPR_ALIEN2_A[10 * 8] = {};
const std::uint8_t SPR_ALIEN2_B[10 * 8] = {};
const std::uint8_t SPR_ALIEN3_A[8 * 8] = {};
const std::uint8_t SPR_ALIEN3_B[8 * 8] = {};
const std::uint8_t SPR_EXPLOSION[8 * 8] = {};
const std::uint8_t SPR_SAUCER_A[16 * 8] = {};
const std::uint8_t SPR_SAUCER_B[16 * 8] = {};
const std::uint8_t SPR_BUNKER[4 * 8] = {};
const std::uint8_t SPR_BUNKER_DMG_TOP[4 * 8] = {};
const std::uint8_t SPR_BUNKER_DMG_BOTTOM[4 * 8] = {};
const std::uint8_t SPR_BUNKER_DMG_RIGHT[4 * 8] = {};
const std::uint8_t SPR_BUNKER_DMG_LEFT[4 * 8] = {};
const std::uint8_t PIC_LOGO[162 * 58] = {};
const std::uint8_t PIC_TITLE[320 * 240] = {};
// Entries here are null pointers, and a null pixels pointer in an order means a fill.
const std::uint8_t* const font_table[128] = {};
