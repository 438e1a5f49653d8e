/*
 * Compares the window's pixel memory with what should have been painted. Text is checked glyph by
 * glyph through the picture check, which converts each grey value to a window word and wants an
 * exact match. The black check scans the whole screen, passing over listed rectangles. Each check
 * stops at its first wrong pixel and says where it is.
 */
#include "support/window_text.hpp"

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "support/test_support.hpp"

::testing::AssertionResult window_shows_picture(int x, int y, int w, int h,
                                                const std::uint8_t* pixels) {
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // Pixels lie row by row without padding: in a picture 8 wide, row 2, column 3 is
            // pixels[19]. A null picture stands for solid black.
            const std::uint32_t want = grey_pixel(pixels == nullptr ? 0 : pixels[row * w + col]);
            const std::uint32_t got = window_pixel(x + col, y + row);
            if (got != want) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x + col << ", " << y + row << ") is 0x" << std::hex << got
                       << ", want 0x" << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult window_shows_text(int x, int y, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        // Plain char may be signed, and a byte such as 0xE9 would then pass the test below as a
        // negative index.
        const auto code = static_cast<unsigned char>(text[i]);
        const std::uint8_t* glyph = code < 128 ? font_table[code] : nullptr;
        ::testing::AssertionResult cell =
            window_shows_picture(x + GLYPH_SIZE * i, y, GLYPH_SIZE, GLYPH_SIZE, glyph);
        if (!cell) {
            return ::testing::AssertionFailure()
                   << "character " << i << " '" << text[i] << "' of \"" << text
                   << "\": " << cell.message();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult window_black_outside(const WindowRect* rects, int count) {
    const std::uint32_t black = grey_pixel(0);
    for (int py = 0; py < SCREEN_H; ++py) {
        for (int px = 0; px < SCREEN_W; ++px) {
            bool inside = false;
            for (int i = 0; i < count && !inside; ++i) {
                const WindowRect& r = rects[i];
                // Right and bottom edges are exclusive: x 10 with w 8 covers columns 10 to 17.
                inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
            }
            if (!inside && window_pixel(px, py) != black) {
                return ::testing::AssertionFailure()
                       << "pixel (" << px << ", " << py << ") is 0x" << std::hex
                       << window_pixel(px, py) << " outside everything drawn";
            }
        }
    }
    return ::testing::AssertionSuccess();
}
