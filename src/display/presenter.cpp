#include "display/presenter.hpp"

#include <SDL.h>

#include "display/draw_queue.hpp"
#include "display/lost_display.hpp"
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
    exit_if_display_lost();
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
