// mizlgroth_screen: reads the screen for the launcher and prints it as plain numbers, one fact
// a line, so that the launcher never has to parse another program's text.
//
//   mizlgroth_screen         the screen: on X (DISPLAY set) through Xlib and XRandR, on Wayland
//                            alone through SDL2's Wayland driver
//   mizlgroth_screen --gl    the OpenGL ES 2 that SDL2's renderer would draw with, and whether
//                            it is drawn in software
//
// The report of the screen:
//   display x11|wayland
//   depth D                          bits a pixel of the X screen's default visual (X only)
//   wm                               a window manager that follows the desktop conventions runs
//   frame L R T B                    the frame it puts around the active window
//   monitor X Y W H WX WY WW WH [primary]
//                                    a monitor and its work area, the part a window may use
// A monitor's work area: the window manager's own rectangle for that monitor where it publishes
// one (_GTK_WORKAREAS_D<desktop>); else on a screen of one monitor _NET_WORKAREA, the one
// rectangle for the whole X screen; else the monitor less the struts of the docks that lie on
// it. _NET_WORKAREA is never used to cut one of several monitors: it spans them all, and a panel
// on one would shrink every other. Without a window manager, or where nothing is left, the
// monitor whole.
// The report of --gl: "gl software|hardware RENDERER", RENDERER being GL_RENDERER with anything
// but printable ASCII dropped.
// Status: 0 read; 1 nothing to read (no display, or no OpenGL ES 2 context for --gl); 2 the
// display cannot be opened.
//
// Everything read from the X server is checked for its type and format before it is used; a
// property of another type is treated as absent.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "work_area.hpp"

namespace {

// ---------------------------------------------------------------------------------------------
// X properties, read as 32-bit CARDINAL or WINDOW lists
// ---------------------------------------------------------------------------------------------

constexpr int MAX_VALUES = 1024;

// Reads up to max values of a 32-bit property of the given type into out; returns how many were
// read, 0 when the property is absent or of another type or format.
int read_longs(Display *dpy, Window w, const char *name, Atom type, long *out, int max) {
    Atom prop = XInternAtom(dpy, name, True);
    if (prop == None)
        return 0;
    Atom got_type = None;
    int got_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, prop, 0, max, False, type, &got_type, &got_format, &count,
                           &after, &data) != Success) {
        return 0;
    }
    int n = 0;
    if (got_type == type && got_format == 32 && data != nullptr) {
        const long *values = reinterpret_cast<const long *>(data);
        for (unsigned long i = 0; i < count && n < max; i++)
            out[n++] = values[i];
    }
    if (data != nullptr)
        XFree(data);
    return n;
}

// Screen coordinates and sizes this large are nobody's; a value outside is no value.
bool plausible(long v) {
    return v >= -65536 && v <= 65536;
}

bool read_rect_list(const long *v, int n, int at, Rect *r) {
    if (at + 4 > n)
        return false;
    for (int i = 0; i < 4; i++)
        if (!plausible(v[at + i]))
            return false;
    if (v[at + 2] <= 0 || v[at + 3] <= 0)
        return false;
    *r = Rect{static_cast<int>(v[at]), static_cast<int>(v[at + 1]), static_cast<int>(v[at + 2]),
              static_cast<int>(v[at + 3])};
    return true;
}

// A window gone between listing and reading it is no error of ours.
int ignore_x_error(Display *, XErrorEvent *) {
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The X screen
// ---------------------------------------------------------------------------------------------

constexpr int MAX_MONITORS = 16;
constexpr int MAX_DOCKS = 64;

struct Monitor {
    Rect area;
    bool primary;
};

int read_monitors(Display *dpy, Window root, Monitor *out) {
    int n = 0;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XRRQueryExtension(dpy, &event_base, &error_base) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo *info = XRRGetMonitors(dpy, root, True, &count);
        for (int i = 0; info != nullptr && i < count && n < MAX_MONITORS; i++) {
            if (info[i].width <= 0 || info[i].height <= 0)
                continue;
            out[n++] = Monitor{Rect{info[i].x, info[i].y, info[i].width, info[i].height},
                               info[i].primary != 0};
        }
        if (info != nullptr)
            XRRFreeMonitors(info);
    }
    if (n == 0) {
        Screen *s = DefaultScreenOfDisplay(dpy);
        out[n++] = Monitor{Rect{0, 0, WidthOfScreen(s), HeightOfScreen(s)}, true};
    }
    return n;
}

bool window_manager_runs(Display *dpy, Window root) {
    long check = 0;
    if (read_longs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1) == 1)
        return check != 0;
    // Set by hand (xprop) it comes as a CARDINAL.
    return read_longs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_CARDINAL, &check, 1) == 1 &&
           check != 0;
}

long current_desktop(Display *dpy, Window root) {
    long desktop = 0;
    if (read_longs(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, &desktop, 1) != 1 ||
        desktop < 0 || desktop > 1000) {
        desktop = 0;
    }
    return desktop;
}

// The struts of every mapped client window that reserves any, with where the window lies.
int read_docks(Display *dpy, Window root, Dock *out) {
    static long clients[MAX_VALUES];
    int n_clients = read_longs(dpy, root, "_NET_CLIENT_LIST", XA_WINDOW, clients, MAX_VALUES);
    int n = 0;
    for (int i = 0; i < n_clients && n < MAX_DOCKS; i++) {
        Window w = static_cast<Window>(clients[i]);
        long v[12] = {};
        int got = read_longs(dpy, w, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL, v, 12);
        if (got < 12) {
            // The older strut: each edge's whole length.
            if (read_longs(dpy, w, "_NET_WM_STRUT", XA_CARDINAL, v, 4) < 4)
                continue;
            for (int k = 4; k < 12; k++)
                v[k] = (k % 2 == 0) ? 0 : 65535;
        }
        bool sane = true;
        for (long value : v)
            sane = sane && value >= 0 && value <= 65536;
        XWindowAttributes a;
        Window child;
        int x = 0, y = 0;
        if (!sane || !XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable ||
            !XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child)) {
            continue;
        }
        Dock &d = out[n++];
        d.window = Rect{x, y, a.width, a.height};
        for (int k = 0; k < 12; k++)
            d.strut[k] = static_cast<int>(v[k]);
    }
    return n;
}

int report_x(Display *dpy) {
    XSetErrorHandler(ignore_x_error);
    Window root = DefaultRootWindow(dpy);
    Screen *screen = DefaultScreenOfDisplay(dpy);
    std::printf("display x11\n");
    std::printf("depth %d\n", DefaultDepthOfScreen(screen));

    static Monitor monitors[MAX_MONITORS];
    int n_monitors = read_monitors(dpy, root, monitors);
    bool wm = window_manager_runs(dpy, root);

    static long values[MAX_VALUES];
    static Rect published[MAX_MONITORS];
    static Dock docks[MAX_DOCKS];
    int n_published = 0, n_docks = 0;
    Rect whole{};
    bool have_whole = false;
    if (wm) {
        std::printf("wm\n");
        long desktop = current_desktop(dpy, root);
        char name[64];
        std::snprintf(name, sizeof name, "_GTK_WORKAREAS_D%ld", desktop);
        int n = read_longs(dpy, root, name, XA_CARDINAL, values, MAX_VALUES);
        for (int at = 0; at + 4 <= n && n_published < MAX_MONITORS; at += 4) {
            if (read_rect_list(values, n, at, &published[n_published]))
                n_published++;
        }
        n = read_longs(dpy, root, "_NET_WORKAREA", XA_CARDINAL, values, MAX_VALUES);
        have_whole = read_rect_list(values, n, static_cast<int>(4 * desktop), &whole);
        n_docks = read_docks(dpy, root, docks);

        // The frame of the active window (the terminal this was started from, as a rule) is
        // the frame the game's window will get.
        long active = 0, frame[4] = {};
        if (read_longs(dpy, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, &active, 1) == 1 &&
            active != 0 &&
            read_longs(dpy, static_cast<Window>(active), "_NET_FRAME_EXTENTS", XA_CARDINAL, frame,
                       4) == 4 &&
            frame[0] >= 0 && frame[1] >= 0 && frame[2] > 0 && frame[3] >= 0 && frame[0] < 1000 &&
            frame[1] < 1000 && frame[2] < 1000 && frame[3] < 1000) {
            std::printf("frame %ld %ld %ld %ld\n", frame[0], frame[1], frame[2], frame[3]);
        }
    }

    Rect screen_rect{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    for (int i = 0; i < n_monitors; i++) {
        Rect m = monitors[i].area, work = m;
        if (wm) {
            if (n_published > 0) {
                work = work_from_published(m, published, n_published);
            } else if (n_monitors == 1 && have_whole) {
                work = clip_to_monitor(m, whole);
            } else {
                work = work_from_struts(m, screen_rect, docks, n_docks);
            }
        }
        std::printf("monitor %d %d %d %d %d %d %d %d%s\n", m.x, m.y, m.w, m.h, work.x, work.y,
                    work.w, work.h, monitors[i].primary ? " primary" : "");
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Wayland alone, through SDL2: each display's bounds, the first the primary
// ---------------------------------------------------------------------------------------------

int report_wayland() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 2;
    int n = SDL_GetNumVideoDisplays();
    std::printf("display wayland\n");
    for (int i = 0; i < n && i < MAX_MONITORS; i++) {
        SDL_Rect b, u;
        if (SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0)
            continue;
        if (SDL_GetDisplayUsableBounds(i, &u) != 0)
            u = b;
        Rect work = clip_to_monitor(Rect{b.x, b.y, b.w, b.h}, Rect{u.x, u.y, u.w, u.h});
        std::printf("monitor %d %d %d %d %d %d %d %d%s\n", b.x, b.y, b.w, b.h, work.x, work.y,
                    work.w, work.h, i == 0 ? " primary" : "");
    }
    SDL_Quit();
    return n > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The OpenGL ES 2 behind SDL2's renderer
// ---------------------------------------------------------------------------------------------

// Mesa's and Google's renderers that draw on the processor.
bool drawn_in_software(const char *renderer) {
    static const char *const SOFTWARE[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast",
                                           "SwiftShader"};
    for (const char *s : SOFTWARE)
        if (std::strstr(renderer, s) != nullptr)
            return true;
    return false;
}

int report_gl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window *window =
        SDL_CreateWindow("mizlgroth_screen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    using GetString = const unsigned char *(*)(unsigned int);
    auto get_string = context != nullptr
                          ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))
                          : nullptr;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char *got = get_string != nullptr ? get_string(GL_RENDERER_NAME) : nullptr;
    char renderer[128] = "";
    int n = 0;
    for (int i = 0; got != nullptr && got[i] != 0 && n < 127; i++)
        if (got[i] >= 32 && got[i] < 127)
            renderer[n++] = static_cast<char>(got[i]);
    renderer[n] = 0;
    if (context != nullptr)
        SDL_GL_DeleteContext(context);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    SDL_Quit();
    if (n == 0)
        return 1;
    std::printf("gl %s %s\n", drawn_in_software(renderer) ? "software" : "hardware", renderer);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--gl") == 0)
        return report_gl();
    if (argc != 1) {
        std::fprintf(stderr, "usage: mizlgroth_screen [--gl]\n");
        return 2;
    }
    const char *display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != 0) {
        Display *dpy = XOpenDisplay(nullptr);
        if (dpy == nullptr)
            return 2;
        int status = report_x(dpy);
        XCloseDisplay(dpy);
        return status;
    }
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != 0)
        return report_wayland();
    return 1;
}
