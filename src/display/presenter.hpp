// The window and the frame clock: opens the window, paints the draw queue into it and paces
// the frames at least FRAME_MS apart. The only display code that talks to SDL.
#pragma once
#include <cstdint>

struct SDL_Surface;

constexpr std::uint32_t FRAME_MS = 16;
constexpr std::uint32_t START_BLUE = 0xFF0000C0;  // the window's colour until the first screen

extern SDL_Surface* screen_surface;
extern std::int32_t present_enabled;  // present_frame works only while set
extern std::uint32_t last_present_ticks;

constexpr std::uint32_t grey_pixel(std::uint8_t grey) {
    return 0xFF000000u + grey * 0x010101u;
}

// Starts SDL and opens the window: 0 when open; 1 when SDL could not start or the window could
// not be made (a line saying which is already on standard output, and SDL is shut down again).
// Without sound SDL is started once more, silent; a driver that gives no window is refused
// unless SDL_VIDEODRIVER names it.
int video_init();

// 1 when the window's display has gone away under the game, else 0; asked once the cycle has
// ended. Xlib ends the program itself when the X server goes (status 1); a lost Wayland
// compositor comes to the game as a quit event instead, and only this tells the two apart.
int display_lost();

// How long present_frame sleeps when `elapsed` ms have passed since the last frame.
std::uint32_t frame_wait_ms(std::uint32_t elapsed);

// Waits out the frame pace, paints the queue and shows the window: 0, or DRAW_DISABLED.
int present_frame();

// Paints the queue and shows the window at once, whatever the pace.
int flush_draws();

// Presenting off, queue emptied, window painted black and shown.
void reset_screen();
