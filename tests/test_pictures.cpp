// The logo and title pictures: their grey levels, the title's frame and prompt band, and the
// compiled arrays against the PGM files they are made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "display/sprites.hpp"

namespace {

// Both pictures, compiled in as arrays of one grey byte per pixel, go through checks of their
// levels, their layout and their source files. PICTURES pairs each array with its size, its PGM
// name and its expected greys, and two tests loop over it. The other two read only the title,
// through title_at.
struct Picture {
    const char* name;
    const std::uint8_t* pixels;
    int w;
    int h;
    const char* file;
    std::set<int> greys;
};

const Picture PICTURES[] = {
    {"PIC_LOGO", PIC_LOGO, PIC_LOGO_W, PIC_LOGO_H, "logo.pgm", {0, 150, 255}},
    {"PIC_TITLE", PIC_TITLE, PIC_TITLE_W, PIC_TITLE_H, "title.pgm", {0, 153, 255}},
};

std::uint8_t title_at(int x, int y) { return PIC_TITLE[y * PIC_TITLE_W + x]; }

// The bytes of a file, empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::uint8_t buffer[4096];
    std::size_t n;
    // A zero count ends the loop at the end of the file and on a read error alike, so a failed
    // read can return part of the file; the caller's size check catches that.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

}  // namespace

// Comparing whole sets fails on a stray fourth grey and also on an expected grey that no pixel
// uses.
TEST(Pictures, EachUsesExactlyItsThreeGreys) {
    for (const Picture& pic : PICTURES) {
        std::set<int> seen(pic.pixels, pic.pixels + pic.w * pic.h);
        EXPECT_EQ(seen, pic.greys) << pic.name;
    }
}

TEST(Pictures, TitleArtStaysInsideItsFrame) {
    // The box starts inside out, so the first lit pixel sets all four sides; bottom still at -1
    // means no pixel was lit.
    int top = PIC_TITLE_H, bottom = -1, left = PIC_TITLE_W, right = -1;
    for (int y = 0; y < PIC_TITLE_H; ++y)
        for (int x = 0; x < PIC_TITLE_W; ++x)
            if (title_at(x, y) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "the title is all black";
    EXPECT_GE(top, 21);
    EXPECT_LE(bottom, 162);
    EXPECT_GE(left, 40);
    EXPECT_LE(right, 282);
}

// The band is 88 by 8 pixels, 8 columns for each of the 11 characters.
TEST(Pictures, TitlePromptBandIsBlack) {
    // "PUSH BUTTON" is written over rows 220..227, columns 116..203, and blinks off as blanks.
    for (int y = 220; y <= 227; ++y)
        for (int x = 116; x <= 203; ++x) ASSERT_EQ(title_at(x, y), 0) << "at " << x << "," << y;
}

TEST(Pictures, CompiledArraysMatchTheirPgmFiles) {
    for (const Picture& pic : PICTURES) {
        const std::string path = std::string(MIZL_SOURCE_DIR) + "/assets/pictures/" + pic.file;
        const std::vector<std::uint8_t> bytes = read_file(path);
        const std::string header =
            "P5\n" + std::to_string(pic.w) + " " + std::to_string(pic.h) + "\n255\n";
        // This must stop the test on a mismatch: the slices below assume at least header.size()
        // bytes, and an unreadable file arrives here empty.
        ASSERT_EQ(bytes.size(), header.size() + static_cast<std::size_t>(pic.w * pic.h)) << path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header) << path;
        const std::vector<std::uint8_t> body(bytes.begin() + header.size(), bytes.end());
        const std::vector<std::uint8_t> compiled(pic.pixels, pic.pixels + pic.w * pic.h);
        EXPECT_TRUE(body == compiled) << pic.name << " differs from " << path;
    }
}
