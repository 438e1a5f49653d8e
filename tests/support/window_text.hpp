// What the window shows, read back cell by cell and picture by picture.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

// Each character of `text` painted as its 8 x 8 font cell from (x, y) on; a missing glyph is a
// black cell.
::testing::AssertionResult window_shows_text(int x, int y, const char* text);

// The w x h grey picture painted at (x, y).
::testing::AssertionResult window_shows_picture(int x, int y, int w, int h,
                                                const std::uint8_t* pixels);

// Nothing but black outside the rectangles listed (x, y, w, h each).
struct WindowRect {
    int x, y, w, h;
};
::testing::AssertionResult window_black_outside(const WindowRect* rects, int count);
