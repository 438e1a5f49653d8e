// SDL's start-up and the window's opening: SDL is started with its timer, sound, video and
// joysticks on a driver that shows a picture (or the one SDL_VIDEODRIVER names), again without
// sound when the sound cannot start, and the window is opened blue. A start that fails says
// why on standard output and leaves SDL shut down.
#include "display/video_start.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/lost_display.hpp"
#include "display/presenter.hpp"
#include "build_profile.hpp"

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

bool video_driver_is(const char* driver) {
    char name[32] = "";
    return SDL_VideoDriverName(name, sizeof name) != nullptr &&
           same_name(name, driver, std::strlen(driver));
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
// one after the other; where none of them starts, there is no display, and SDL has failed to
// start as surely as on a driver named that cannot start.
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

// An empty SDL_VIDEODRIVER names no driver, as a launcher's `SDL_VIDEODRIVER= game` means.
static bool video_driver_named() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && asked[0] != '\0';
}

int video_init() {
    present_enabled = 0;
    const int started = video_driver_named() ? start_sdl() : start_sdl_on_a_picture_driver();
    if (started != 0) return start_up_failed("SDL initialize error.\n");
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
    watch_display_connection();
    return 0;
}
