// The work area of one monitor (work_area.hpp).
#include "work_area.hpp"

namespace {

// Reduces a monitor's rectangle to its usable part, by clipping one rectangle, choosing among
// published areas or cutting off dock reservations. All three routes rest on intersect, which
// counts rectangles that merely share an edge as apart and leaves *out untouched when it returns
// false. Each falls back to the whole monitor when no usable part remains.
bool intersect(Rect a, Rect b, Rect *out) {
    int x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    int x1 = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
    int y1 = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
    if (x1 <= x0 || y1 <= y0)
        return false;
    *out = Rect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

} // namespace

Rect clip_to_monitor(Rect m, Rect r) {
    Rect on{};
    return intersect(m, r, &on) ? on : m;
}

Rect work_from_published(Rect m, const Rect *areas, int n) {
    Rect best = m;
    long best_area = 0;
    for (int i = 0; i < n; i++) {
        Rect on{};
        // The largest overlap wins, and the strict comparison keeps the earlier of two equal ones.
        if (intersect(m, areas[i], &on) && static_cast<long>(on.w) * on.h > best_area) {
            best = on;
            best_area = static_cast<long>(on.w) * on.h;
        }
    }
    return best;
}

Rect work_from_struts(Rect m, Rect screen, const Dock *docks, int n) {
    int x0 = m.x, y0 = m.y, x1 = m.x + m.w, y1 = m.y + m.h;
    int sw = screen.x + screen.w, sh = screen.y + screen.h;
    for (int i = 0; i < n; i++) {
        const Dock &d = docks[i];
        Rect on{};
        if (!intersect(m, d.window, &on))
            continue;
        const int *s = d.strut;
        // Each reservation as the rectangle it covers, from the screen's edge inwards.
        const Rect reserved[4] = {
            {screen.x, s[4], s[0], s[5] - s[4] + 1},
            {sw - s[1], s[6], s[1], s[7] - s[6] + 1},
            {s[8], screen.y, s[9] - s[8] + 1, s[2]},
            {s[10], sh - s[3], s[11] - s[10] + 1, s[3]},
        };
        for (int side = 0; side < 4; side++) {
            // The overlap with the dock's window was only a test, so on is reused here for the
            // reservation's part on m.
            if (s[side] <= 0 || !intersect(m, reserved[side], &on))
                continue;
            switch (side) {
            case 0:
                // Edges only move inwards, so docks sharing a side leave the deepest cut, not the
                // sum.
                if (on.x + on.w > x0)
                    x0 = on.x + on.w;
                break;
            // With sw 3840 and m spanning x 1920 to 3840, a right strut of 40 starts at 3800,
            // leaving width 1880.
            case 1:
                if (on.x < x1)
                    x1 = on.x;
                break;
            case 2:
                if (on.y + on.h > y0)
                    y0 = on.y + on.h;
                break;
            default:
                if (on.y < y1)
                    y1 = on.y;
                break;
            }
        }
    }
    if (x1 <= x0 || y1 <= y0)
        return m;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}
