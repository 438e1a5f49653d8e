// The part of a monitor that a window may use, from what the window manager publishes: plain
// functions over rectangles, apart from the X server so that a test can feed them cases.
#pragma once

// A rectangle in X screen pixels: top-left corner and size.
struct Rect {
    int x, y, w, h;
};

// A window that reserves room at the screen's edges (a panel, a dock): where it lies, and its
// _NET_WM_STRUT_PARTIAL: left, right, top, bottom (pixels from that edge of the whole X screen),
// then the first and last pixel each reservation covers along its edge (left_start_y,
// left_end_y, right_start_y, right_end_y, top_start_x, top_end_x, bottom_start_x, bottom_end_x).
struct Dock {
    Rect window;
    int strut[12];
};

// The part of r on the monitor m; m whole when r does not reach it.
Rect clip_to_monitor(Rect m, Rect r);

// Of the per-monitor work areas a window manager publishes, the one on m, clipped to it; m whole
// when none is on it.
Rect work_from_published(Rect m, const Rect *areas, int n);

// The monitor m less the room that the docks lying on it reserve, on a screen of the given
// size. A dock on another monitor cuts nothing here, even where its reservation, measured from
// the screen's edge, crosses this monitor. m whole when nothing would be left.
Rect work_from_struts(Rect m, Rect screen, const Dock *docks, int n);
