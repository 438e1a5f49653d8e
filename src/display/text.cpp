// Characters, the six-digit numbers and lives of the score column, and the playfield frame.
#include "display/text.hpp"

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "play/game.hpp"

namespace {

constexpr int TEXT_BUDGET = 1000;  // a runaway string cannot flood the queue
constexpr int DIGIT_COUNT = 6;

}  // namespace

int push_glyph(std::int32_t x, std::int32_t y, std::int32_t code) {
    if (static_cast<std::uint32_t>(code) > 127) return DRAW_REFUSED;
    if (draw_queue_full()) return DRAW_QUEUE_FULL;
    // A code without a glyph queues a fill of grey 0: the cell is wiped black.
    const std::uint8_t* glyph = font_table[code];
    if (!glyph) return push_fill(x, y, GLYPH_SIZE, GLYPH_SIZE, 0);
    return push_sprite(x, y, GLYPH_SIZE, GLYPH_SIZE, glyph);
}

int push_text(std::int32_t x, std::int32_t y, const char* text) {
    int budget = TEXT_BUDGET;
    std::int32_t px = x;
    std::int32_t py = y;
    for (const char* p = text; *p; ++p) {
        if (budget == 0) break;
        const unsigned char ch = static_cast<unsigned char>(*p);
        // A byte past 127 leaves the old pixels of its cell showing.
        if (ch <= 127) push_glyph(px, py, ch);
        --budget;
        px += GLYPH_SIZE;
        if (px > TEXT_WRAP_X) {
            px = 0;
            py += GLYPH_SIZE;
            if (py > TEXT_STOP_Y) break;
        }
    }
    return DRAW_QUEUED;
}

void draw_number(std::int32_t value, std::int32_t y) {
    // Only the last six digits fit the column; leading zeros are shown.
    std::int32_t digits[DIGIT_COUNT];
    digits[0] = (value / 100000) % 10;
    std::int32_t r = value % 100000;
    for (std::int32_t i = 1, divisor = 10000; i < DIGIT_COUNT - 1; ++i, divisor /= 10) {
        digits[i] = (r / divisor) % 10;
        r %= divisor;
    }
    digits[DIGIT_COUNT - 1] = r % 10;
    for (int i = 0; i < DIGIT_COUNT; ++i)
        push_glyph(DIGITS_X + GLYPH_SIZE * i, y, '0' + digits[i]);
}

void draw_lives(std::int32_t lives) {
    push_glyph(LIVES_X, LIVES_Y, '0' + lives);
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int16_t x = static_cast<std::int16_t>(ICONS_X + ICON_STEP * i);
        if (i < lives)
            push_sprite(x, ICONS_Y, SPR_CANNON_W, SPR_CANNON_H, SPR_CANNON);
        else
            push_fill(x, ICONS_Y, SPR_CANNON_W, SPR_CANNON_H, 0);
    }
}

void draw_playfield() {
    reset_screen();
    push_fill(GROUND_X, GROUND_Y, GROUND_W, GROUND_H, 255);
    push_fill(DIVIDER_X, 0, DIVIDER_W, SCREEN_H, 255);
    push_text(TITLE_LINE1_X, TITLE_LINE1_Y, "MIZL-");
    push_text(TITLE_LINE2_X, TITLE_LINE2_Y, "GROTH");
    push_text(LABEL_X, SCORE_LABEL_Y, "SCORE");
    push_text(LABEL_X, HISCORE_LABEL_Y, "HISCORE");
    push_text(LABEL_X, REST_LABEL_Y, "REST");
    flush_draws();
    // A new game always shows a score of 0 and two spare cannons.
    draw_number(0, SCORE_Y);
    draw_number(hiscore, HISCORE_Y);
    draw_lives(2);
    flush_draws();
    present_enabled = 1;
}
