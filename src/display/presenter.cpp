#include "display/presenter.hpp"

#include <SDL.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/draw_queue.hpp"
#include "build_profile.hpp"

SDL_Surface* screen_surface = nullptr;
std::int32_t present_enabled = 0;
std::uint32_t last_present_ticks = 0;

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------

// Paints one command, clipped to the surface. Callers keep to the window, so clipping never
// shows in play; it is here so that no command can write outside the pixel memory.
static void paint_command(const DrawCommand& c, std::uint8_t* base, int pitch, int surf_w,
                          int surf_h) {
    int x0 = c.x, y0 = c.y, x1 = c.x + c.w, y1 = c.y + c.h;
    const int left_cut = x0 < 0 ? -x0 : 0;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > surf_w) x1 = surf_w;
    if (y1 > surf_h) y1 = surf_h;
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const int cols = x1 - x0;
    if (c.pixels == nullptr) {
        const std::uint32_t colour = grey_pixel(c.grey);
        for (int py = y0; py < y1; ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(base + py * pitch) + x0;
            for (int j = 0; j < cols; ++j) row[j] = colour;
        }
        return;
    }
    for (int py = y0; py < y1; ++py) {
        const std::uint8_t* src = c.pixels + (py - c.y) * c.w + left_cut;
        auto* row = reinterpret_cast<std::uint32_t*>(base + py * pitch) + x0;
        for (int j = 0; j < cols; ++j) row[j] = grey_pixel(src[j]);
    }
}

// A surface that must be locked and refuses the lock may not be written: the frame's commands
// are dropped unpainted, as a lost frame, so the queue is empty for the next one all the same.
static void paint_queue() {
    SDL_Surface* s = screen_surface;
    const bool must_lock = s != nullptr && SDL_MUSTLOCK(s);
    const bool locked = must_lock && SDL_LockSurface(s) == 0;
    const bool paintable = s != nullptr && s->pixels != nullptr && (locked || !must_lock);
    DrawCommand c;
    while (draw_queue_pop(&c)) {
        if (paintable) {
            paint_command(c, static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h);
        }
    }
    if (locked) SDL_UnlockSurface(s);
    // The whole window: the end of a frame. Where the platform hosts the game in a browser,
    // this is also where the frame is counted and the browser gets its turn.
    if (s != nullptr) SDL_UpdateRect(s, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------

std::uint32_t frame_wait_ms(std::uint32_t elapsed) {
    // Ticks are whole milliseconds, so a frame that ends within the same tick as the last one
    // has elapsed 0 and still waits the whole frame.
    return elapsed < FRAME_MS ? FRAME_MS - elapsed : 0;
}

int present_frame() {
    if (present_enabled == 0) {
        return DRAW_DISABLED;
    }
    const std::uint32_t elapsed = SDL_GetTicks() - last_present_ticks;  // wraps harmlessly
    const std::uint32_t wait = frame_wait_ms(elapsed);
    if (wait > 0) SDL_Delay(wait);
    last_present_ticks = SDL_GetTicks();
    paint_queue();
    return DRAW_QUEUED;
}

int flush_draws() {
    paint_queue();
    return 0;
}

void reset_screen() {
    present_enabled = 0;
    draw_queue_restart(DrawCommand{nullptr, 0, 0, SCREEN_W, SCREEN_H, 0});
    flush_draws();
}

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

// Drivers that draw nowhere a player can see: text art in the terminal (aalib, caca) or memory
// alone (SDL2's offscreen and dummy under sdl12-compat). SDL falls back on them by itself when
// there is no display; they are only right when SDL_VIDEODRIVER names them, as the tests do.
static constexpr const char* WINDOWLESS_DRIVERS[] = {"aalib", "caca", "dummy", "offscreen"};

static bool same_name(const char* a, const char* b, std::size_t b_len) {
    std::size_t i = 0;
    for (; i < b_len && a[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == b_len && a[i] == '\0';
}

// Whether SDL_VIDEODRIVER (one name, or SDL2's list of names split by commas) names `driver`.
static bool driver_asked_for(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) return false;
    for (;;) {
        const char* comma = std::strchr(asked, ',');
        const std::size_t len = comma != nullptr ? static_cast<std::size_t>(comma - asked)
                                                 : std::strlen(asked);
        if (same_name(driver, asked, len)) return true;
        if (comma == nullptr) return false;
        asked = comma + 1;
    }
}

static bool window_to_play_in() {
    char name[32] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) return true;
    for (const char* windowless : WINDOWLESS_DRIVERS) {
        if (same_name(name, windowless, std::strlen(windowless))) return driver_asked_for(name);
    }
    return true;
}

// The drivers that show the game where a player looks: a window (x11, wayland, dga) or the
// whole console (fbcon, directfb, kmsdrm), in SDL's own order. Each library fails at once on
// the names it lacks (classic SDL 1.2 has no wayland or kmsdrm, SDL2 no dga or fbcon).
static constexpr const char* PICTURE_DRIVERS[] = {"x11",   "wayland",  "dga",
                                                  "fbcon", "directfb", "kmsdrm"};

// SDL is shut down before the line goes out, so that a text driver has given the terminal back.
static int start_up_failed(const char* line) {
    SDL_Quit();
    std::printf("%s", line);
    std::fflush(stdout);
    return 1;
}

// 0 when SDL started with its video; otherwise SDL is left shut down for another try.
// sdl12-compat fails the whole start when the sound driver cannot start (SDL_AUDIODRIVER
// naming a missing one); the game then starts without sound and plays silent. SDL2 keeps count
// of the subsystems of a failed start as if they ran, and takes a second start for done
// without starting anything, so they are shut down first and the video is checked.
static constexpr Uint32 SUBSYSTEMS =
    SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

static int start_sdl() {
    if (SDL_Init(SUBSYSTEMS) == 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) return 0;
    SDL_QuitSubSystem(SUBSYSTEMS);
    if (SDL_Init(SUBSYSTEMS & ~SDL_INIT_AUDIO) == 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) return 0;
    SDL_QuitSubSystem(SUBSYSTEMS);
    return 1;
}

// Left to pick a driver itself, SDL goes on from the ones that failed to the text drivers, and
// those write their escape codes to the terminal, or into a redirected standard output, before
// the game can refuse them. So where SDL_VIDEODRIVER names none, the picture drivers are named
// one after the other; where none of them starts, there is no window to be had, as when SDL
// falls back on a driver without one.
static int start_sdl_on_a_picture_driver() {
    for (const char* driver : PICTURE_DRIVERS) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (start_sdl() == 0) {
            unsetenv("SDL_VIDEODRIVER");
            return 0;
        }
        SDL_Quit();
    }
    unsetenv("SDL_VIDEODRIVER");
    return 1;
}

int video_init() {
    present_enabled = 0;
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        if (start_sdl() != 0) return start_up_failed("SDL initialize error.\n");
    } else if (start_sdl_on_a_picture_driver() != 0) {
        return start_up_failed("SDL video mode error.\n");
    }
    if (!window_to_play_in()) {
        return start_up_failed("SDL video mode error.\n");
    }
    screen_surface = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, 0);
    if (screen_surface == nullptr) {
        return start_up_failed("SDL video mode error.\n");
    }
    SDL_FillRect(screen_surface, nullptr, START_BLUE);
    SDL_UpdateRect(screen_surface, 0, 0, 0, 0);
    last_present_ticks = SDL_GetTicks();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// A lost display
// ---------------------------------------------------------------------------------------------

// SDL2's Wayland driver (under sdl12-compat) answers a broken connection with a quit event. The
// compositor's socket tells whether that was the player: a compositor that is gone leaves no
// one to take a new connection and answer on it. Handed a connection of its own
// (WAYLAND_SOCKET) the game has nothing to try and takes the quit for the player's.
int display_lost() {
    char name[32] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr || !same_name(name, "wayland", 7)) {
        return 0;
    }
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return 0;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0') display = "wayland-0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int length = 0;
    if (display[0] == '/') {
        length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s", display);
    } else {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr) return 0;
        length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, display);
    }
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof address.sun_path) return 0;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    bool lost = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    // A compositor on its way out may still take the connection into its queue, having closed
    // the game's first: it must also answer a wl_display.sync (object 1, request 0, a new
    // callback 2). One that goes away resets the connection; one that is slow to answer is
    // taken for there.
    if (!lost) {
        const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
        lost = send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync);
        pollfd reply{fd, POLLIN, 0};
        if (!lost && poll(&reply, 1, 2000) > 0) {
            char answer[64];
            lost = recv(fd, answer, sizeof answer, 0) <= 0;
        }
    }
    close(fd);
    return lost ? 1 : 0;
}
