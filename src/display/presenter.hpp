// The window and the frame clock: paints the draw queue into the window and paces the frames
// at least FRAME_MS apart. The window itself is opened by video_init (display/video_start.hpp).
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

// How long present_frame sleeps when `elapsed` ms have passed since the last frame.
std::uint32_t frame_wait_ms(std::uint32_t elapsed);

// Waits out the frame pace, paints the queue and shows the window: 0, or DRAW_DISABLED.
int present_frame();

// Paints the queue and shows the window at once, whatever the pace.
int flush_draws();

// Presenting off, queue emptied, window painted black and shown.
void reset_screen();
