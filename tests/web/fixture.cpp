// What the browser tests need to know to read the canvas as a player would: the profile's
// positions and the compiled pictures, sprites and glyphs, printed as one JSON object. The
// tests run this native program of the same profile and check the page's pixels against it,
// as the desktop's end-to-end harness checks screenshots.
#include <cstdint>
#include <cstdio>

#include "build_profile.hpp"
#include "display/sprites.hpp"

namespace {

void print_pixels(const std::uint8_t* pixels, int count) {
    // Two hex digits a pixel: compact enough, and trivial to decode in the page.
    std::putchar('"');
    for (int i = 0; i < count; ++i) std::printf("%02x", pixels[i]);
    std::putchar('"');
}

void print_sprite(const char* name, int w, int h, const std::uint8_t* pixels, bool comma = true) {
    std::printf("    \"%s\": {\"w\": %d, \"h\": %d, \"pixels\": ", name, w, h);
    print_pixels(pixels, w * h);
    std::printf("}%s\n", comma ? "," : "");
}

}  // namespace

#define SPRITE(name) print_sprite(#name, name##_W, name##_H, name)

int main() {
    std::printf("{\n  \"profile\": \"%s\",\n", MIZL_PROFILE_NAME);
    std::printf("  \"at\": {\n");
    const struct {
        const char* name;
        int value;
    } positions[] = {
        {"SCREEN_W", SCREEN_W},
        {"SCREEN_H", SCREEN_H},
        {"GLYPH_SIZE", GLYPH_SIZE},
        {"LOGO_X", LOGO_X},
        {"LOGO_Y", LOGO_Y},
        {"TITLE_PIC_X", TITLE_PIC_X},
        {"TITLE_PIC_Y", TITLE_PIC_Y},
        {"PROMPT_X", PROMPT_X},
        {"PROMPT_Y", PROMPT_Y},
        {"GROUND_X", GROUND_X},
        {"GROUND_Y", GROUND_Y},
        {"GROUND_W", GROUND_W},
        {"GROUND_H", GROUND_H},
        {"DIVIDER_X", DIVIDER_X},
        {"DIVIDER_W", DIVIDER_W},
        {"TITLE_LINE1_X", TITLE_LINE1_X},
        {"TITLE_LINE1_Y", TITLE_LINE1_Y},
        {"TITLE_LINE2_X", TITLE_LINE2_X},
        {"TITLE_LINE2_Y", TITLE_LINE2_Y},
        {"LABEL_X", LABEL_X},
        {"SCORE_LABEL_Y", SCORE_LABEL_Y},
        {"HISCORE_LABEL_Y", HISCORE_LABEL_Y},
        {"REST_LABEL_Y", REST_LABEL_Y},
        {"DIGITS_X", DIGITS_X},
        {"SCORE_Y", SCORE_Y},
        {"HISCORE_Y", HISCORE_Y},
        {"LIVES_X", LIVES_X},
        {"LIVES_Y", LIVES_Y},
        {"ICONS_X", ICONS_X},
        {"ICONS_Y", ICONS_Y},
        {"ICON_STEP", ICON_STEP},
        {"CANNON_Y", CANNON_Y},
        {"CANNON_MAX_X", CANNON_MAX_X},
        {"BUNKER_TOP_Y", BUNKER_TOP_Y},
        {"BUNKER_BOTTOM_Y", BUNKER_BOTTOM_Y},
        {"BUNKER_COUNT", BUNKER_COUNT},
        {"BUNKER_X0", bunker_block_x(0, 0)},
        {"BUNKER_STEP", bunker_block_x(1, 0) - bunker_block_x(0, 0)},
    };
    const int n = sizeof(positions) / sizeof(positions[0]);
    for (int i = 0; i < n; ++i) {
        std::printf("    \"%s\": %d%s\n", positions[i].name, positions[i].value, i + 1 < n ? "," : "");
    }
    std::printf("  },\n  \"sprites\": {\n");
    SPRITE(PIC_LOGO);
    SPRITE(PIC_TITLE);
    SPRITE(SPR_CANNON);
    SPRITE(SPR_SHOT);
    SPRITE(SPR_BUNKER);
    SPRITE(SPR_SAUCER_A);
    print_sprite("SPR_SAUCER_B", SPR_SAUCER_B_W, SPR_SAUCER_B_H, SPR_SAUCER_B, false);
    std::printf("  },\n  \"font\": {\n");
    bool first = true;
    for (int code = 32; code < 128; ++code) {
        if (font_table[code] == nullptr) continue;
        std::printf("%s    \"%d\": ", first ? "" : ",\n", code);
        print_pixels(font_table[code], GLYPH_SIZE * GLYPH_SIZE);
        first = false;
    }
    std::printf("\n  }\n}\n");
    return 0;
}
