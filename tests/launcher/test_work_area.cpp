// The work area of one monitor among several: what the docks on it reserve, and what the window
// manager publishes for it.
#include <gtest/gtest.h>

#include "work_area.hpp"

namespace {

bool same(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A panel along one edge of a 5760 x 2160 or 3840 x 3240 screen, its strut as a panel sets it.
Dock bottom_panel(int screen_h, int x, int y, int w, int h) {
    Dock d{{x, y, w, h}, {}};
    d.strut[3] = screen_h - y, d.strut[10] = x, d.strut[11] = x + w - 1;
    return d;
}
Dock left_panel(int x, int y, int w, int h) {
    Dock d{{x, y, w, h}, {}};
    d.strut[0] = x + w, d.strut[4] = y, d.strut[5] = y + h - 1;
    return d;
}

struct StrutCase {
    const char *what;
    Rect monitor, screen;
    Dock dock;
    Rect wanted;
};

TEST(WorkArea, DocksCutOnlyTheMonitorTheyLieOn) {
    const Rect laptop{0, 0, 1920, 1080}, big_beside{1920, 0, 3840, 2160};
    const Rect beside{0, 0, 5760, 2160}, stacked{0, 0, 3840, 3240}, big_below{0, 1080, 3840, 2160};
    const StrutCase cases[] = {
        {"a taskbar on the laptop cuts the laptop",
         laptop,
         beside,
         bottom_panel(2160, 0, 1032, 1920, 48),
         {0, 0, 1920, 1032}},
        {"... and not the monitor beside it", big_beside, beside,
         bottom_panel(2160, 0, 1032, 1920, 48), big_beside},
        {"... nor the one below it, which its strut crosses", big_below, stacked,
         bottom_panel(3240, 0, 1032, 1920, 48), big_below},
        {"a taskbar on the big monitor cuts it",
         big_beside,
         beside,
         bottom_panel(2160, 1920, 2112, 3840, 48),
         {1920, 0, 3840, 2112}},
        {"a dock on the left of the right monitor",
         big_beside,
         beside,
         left_panel(1920, 0, 70, 2160),
         {1990, 0, 3770, 2160}},
        {"a strut covering the whole monitor leaves it whole", laptop, beside,
         bottom_panel(2160, 0, 0, 1920, 1080), laptop},
    };
    for (const StrutCase &c : cases) {
        Rect got = work_from_struts(c.monitor, c.screen, &c.dock, 1);
        EXPECT_TRUE(same(got, c.wanted))
            << c.what << ": got " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

TEST(WorkArea, TheOlderStrutReservesAWholeEdge) {
    // _NET_WM_STRUT alone: start 0, end as far as the screen goes.
    Dock d{{0, 0, 1920, 30}, {0, 0, 30, 0, 0, 65535, 0, 65535, 0, 65535, 0, 65535}};
    Rect got = work_from_struts({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, &d, 1);
    EXPECT_TRUE(same(got, {0, 30, 1920, 1050}));
}

TEST(WorkArea, PublishedAreasAreMatchedToTheirMonitor) {
    const Rect areas[] = {{0, 0, 1920, 1032}, {1920, 27, 3840, 2133}};
    EXPECT_TRUE(same(work_from_published({1920, 0, 3840, 2160}, areas, 2), {1920, 27, 3840, 2133}));
    EXPECT_TRUE(same(work_from_published({0, 0, 1920, 1080}, areas, 2), {0, 0, 1920, 1032}));
    // A monitor the window manager publishes nothing for: whole.
    EXPECT_TRUE(same(work_from_published({5760, 0, 1920, 1080}, areas, 2), {5760, 0, 1920, 1080}));
}

TEST(WorkArea, AnAreaOffTheMonitorIsNoneOfIt) {
    EXPECT_TRUE(
        same(clip_to_monitor({1920, 0, 3840, 2160}, {0, 0, 1920, 1080}), {1920, 0, 3840, 2160}));
    EXPECT_TRUE(same(clip_to_monitor({0, 0, 1920, 1080}, {0, 0, 5760, 1080}), {0, 0, 1920, 1080}));
}

} // namespace
