/*
 * Turns queued draw commands into lines of text that suites can compare. Commands are popped
 * oldest first, and each becomes a fill line when it has no pixel pointer, or else a sprite line
 * whose picture name is looked up by address. Suites build their expected lines with the same two
 * formatters, so both sides share one format.
 */
#include "support/queue_text.hpp"

#include <cstdio>

#include "display/selectors.hpp"
#include "display/sprites.hpp"
#include "support/test_support.hpp"

namespace {

struct Named {
    const std::uint8_t* pixels;
    const char* name;
};

// Stringizes the argument, so the printed name is the identifier itself.
#define NAMED(s) Named{s, #s}
const Named SPRITE_NAMES[] = {
    NAMED(SPR_CANNON),         NAMED(SPR_CANNON_BLAST_A),    NAMED(SPR_CANNON_BLAST_B),
    NAMED(SPR_SHOT),           NAMED(SPR_BOMB),              NAMED(SPR_BOMB_ZIGZAG),
    NAMED(SPR_ALIEN1_A),       NAMED(SPR_ALIEN1_B),          NAMED(SPR_ALIEN2_A),
    NAMED(SPR_ALIEN2_B),       NAMED(SPR_ALIEN3_A),          NAMED(SPR_ALIEN3_B),
    NAMED(SPR_EXPLOSION),      NAMED(SPR_SAUCER_A),          NAMED(SPR_SAUCER_B),
    NAMED(SPR_BUNKER),         NAMED(SPR_BUNKER_DMG_TOP),    NAMED(SPR_BUNKER_DMG_BOTTOM),
    NAMED(SPR_BUNKER_DMG_RIGHT), NAMED(SPR_BUNKER_DMG_LEFT), NAMED(PIC_LOGO),
    NAMED(PIC_TITLE),
};
#undef NAMED

const char* sprite_name(const std::uint8_t* pixels) {
    for (const Named& n : SPRITE_NAMES) {
        // Compares addresses, not bytes: a copy of a picture would not be recognised.
        if (n.pixels == pixels) return n.name;
    }
    return "unknown-bitmap";
}

std::vector<std::string> queued_by_empty_queue() {
    return take_queue_text();
}

}  // namespace

std::string command_text(const DrawCommand& c) {
    return c.pixels == nullptr ? fill_text(c.x, c.y, c.w, c.h, c.grey)
                               : sprite_text(c.x, c.y, c.w, c.h, c.pixels);
}

std::vector<std::string> take_queue_text() {
    std::vector<std::string> out;
    for (const DrawCommand& c : take_queue()) out.push_back(command_text(c));
    return out;
}

std::string fill_text(int x, int y, int w, int h, int grey) {
    // Five ints of at most 11 characters plus 14 fixed ones make 69, so the line fits.
    char buf[96];
    std::snprintf(buf, sizeof buf, "fill %d,%d %dx%d grey %d", x, y, w, h, grey);
    return buf;
}

std::string sprite_text(int x, int y, int w, int h, const std::uint8_t* pixels) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "sprite %d,%d %dx%d %s", x, y, w, h, sprite_name(pixels));
    return buf;
}

std::vector<std::string> alien_text(int x, int y, int frame) {
    // Leftover commands would otherwise lead the result; a test that still needs its own must take
    // them before this call.
    discard_queue();
    draw_alien(x, y, frame);
    return queued_by_empty_queue();
}

std::vector<std::string> missile_text(int x, int y, int frame) {
    discard_queue();
    draw_missile(x, y, frame);
    return queued_by_empty_queue();
}
