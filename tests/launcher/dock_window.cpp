// A panel for the launcher's tests: maps a dock window at the given place that reserves the
// strip it covers along one edge of the X screen (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, as
// every panel sets them), prints its window id once it is mapped and stays until it is killed.
//   dock_window X Y W H top|bottom|left|right
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: dock_window X Y W H top|bottom|left|right\n");
        return 2;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const char *edge = argv[5];
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr)
        return 1;
    int screen_w = DisplayWidth(dpy, DefaultScreen(dpy));
    int screen_h = DisplayHeight(dpy, DefaultScreen(dpy));

    // left, right, top, bottom, then the start and end of each along its edge.
    long strut[12] = {};
    if (std::strcmp(edge, "left") == 0) {
        strut[0] = x + w, strut[4] = y, strut[5] = y + h - 1;
    } else if (std::strcmp(edge, "right") == 0) {
        strut[1] = screen_w - x, strut[6] = y, strut[7] = y + h - 1;
    } else if (std::strcmp(edge, "top") == 0) {
        strut[2] = y + h, strut[8] = x, strut[9] = x + w - 1;
    } else {
        strut[3] = screen_h - y, strut[10] = x, strut[11] = x + w - 1;
    }

    Window root = DefaultRootWindow(dpy);
    XSetWindowAttributes a;
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    a.event_mask = StructureNotifyMask;
    Window win = XCreateWindow(dpy, root, x, y, w, h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &a);
    Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy, win, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&dock), 1);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(strut), 12);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(strut), 4);
    XSizeHints hints;
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = x, hints.y = y, hints.width = hints.min_width = hints.max_width = w;
    hints.height = hints.min_height = hints.max_height = h;
    XSetWMNormalHints(dpy, win, &hints);
    XStoreName(dpy, win, "mizl-dock");
    XMapWindow(dpy, win);
    XEvent e;
    do {
        XNextEvent(dpy, &e);
    } while (e.type != MapNotify);
    std::printf("0x%lx\n", win);
    std::fflush(stdout);
    for (;;)
        XNextEvent(dpy, &e);
}
