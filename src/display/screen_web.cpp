// The window on a web page. The game paints its window surface itself, so here the surface's
// pixels stay in the program's memory for good and a whole-window update puts them onto the
// page's canvas in one call, then lets the browser run before the game goes on.
//
// Emscripten's own SDL keeps the picture in the canvas instead: every lock reads the whole
// canvas back into memory and every unlock writes it all out again, twice the window's 13 MB
// (in mizlgroth_wqhd) each frame. These definitions take the place of its surface calls; the
// video mode itself (the canvas's size, the surface and its pixel memory) is still its own.
//
// Sections: the surface and the canvas; the frame clock.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// The surface and the canvas
// ---------------------------------------------------------------------------------------------

// The canvas shows the pixel memory as it is: each pixel's bytes in memory are red, green, blue
// and alpha, and the game's greys (0xFF000000 + g * 0x010101) are g, g, g, 255 there. The
// ImageData stands on the memory itself, so showing a frame copies it once, into the canvas.
EM_JS(void, web_put_pixels,
      (const void* pixels, int width, int height, int x, int y, int w, int h), {
    var screen = Module.mizlScreen;
    if (!screen || screen.pixels !== pixels || screen.memory !== HEAPU8.buffer) {
        var view = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        screen = Module.mizlScreen = {
            pixels: pixels,
            memory: HEAPU8.buffer,
            context: Module.canvas.getContext('2d'),
            image: new ImageData(view, width, height)
        };
    }
    if (x === 0 && y === 0 && w === width && h === height) {
        screen.context.putImageData(screen.image, 0, 0);
    } else {
        screen.context.putImageData(screen.image, 0, 0, x, y, w, h);
    }
});

EM_JS(void, web_frame_shown, (), {
    if (typeof Module.onFramePresented === 'function') Module.onFramePresented();
});

static SDL_Surface* shown_surface = nullptr;

// The last step of a frame: the whole window onto the canvas, and one more frame for the page
// to count. Its own function, so that a test build can look at the canvas right after it.
extern "C" [[gnu::noinline]] void mizl_web_show_frame() {
    SDL_Surface* s = shown_surface;
    if (s == nullptr || s->pixels == nullptr) return;
    web_put_pixels(s->pixels, s->w, s->h, 0, 0, s->w, s->h);
    web_frame_shown();
}

// The pixels never leave memory, so there is nothing to fetch or hand back.
int SDL_LockSurface(SDL_Surface* surface) {
    return surface != nullptr && surface->pixels != nullptr ? 0 : -1;
}

void SDL_UnlockSurface(SDL_Surface* surface) { (void)surface; }

// A colour is given as the desktop's window pixel, 0xAARRGGBB; in the canvas's byte order that
// is 0xAABBGGRR. Greys read the same either way; the start-up blue needs the swap.
static std::uint32_t canvas_pixel(Uint32 colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Clips (x, y, w, h) to the surface; false when nothing is left.
static bool clip_to(const SDL_Surface* s, int* x, int* y, int* w, int* h) {
    int x0 = *x < 0 ? 0 : *x, y0 = *y < 0 ? 0 : *y;
    int x1 = *x + *w > s->w ? s->w : *x + *w, y1 = *y + *h > s->h ? s->h : *y + *h;
    if (x0 >= x1 || y0 >= y1) return false;
    *x = x0;
    *y = y0;
    *w = x1 - x0;
    *h = y1 - y0;
    return true;
}

int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 colour) {
    if (dst == nullptr || dst->pixels == nullptr) return -1;
    int x = 0, y = 0, w = dst->w, h = dst->h;
    if (rect != nullptr) {
        x = rect->x;
        y = rect->y;
        w = rect->w;
        h = rect->h;
    }
    if (!clip_to(dst, &x, &y, &w, &h)) return 0;
    const std::uint32_t pixel = canvas_pixel(colour);
    for (int py = y; py < y + h; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) +
                                                     py * dst->pitch);
        for (int px = x; px < x + w; ++px) row[px] = pixel;
    }
    return 0;
}

// SDL's (0, 0, 0, 0) is the whole window: that is a frame shown, counted by the page, and the
// browser gets its turn to put it on the screen and to deliver keys, pads and sound. The frame
// pace stays the presenter's own; this yield is on top of its wait, also when the wait was 0.
void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    if (screen == nullptr || screen->pixels == nullptr) return;
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    int cx = x, cy = y, cw = whole ? screen->w : static_cast<int>(w),
        ch = whole ? screen->h : static_cast<int>(h);
    if (!clip_to(screen, &cx, &cy, &cw, &ch)) return;
    if (!whole) {
        web_put_pixels(screen->pixels, screen->w, screen->h, cx, cy, cw, ch);
        return;
    }
    shown_surface = screen;
    mizl_web_show_frame();
    emscripten_sleep(0);
}

// ---------------------------------------------------------------------------------------------
// The frame clock
// ---------------------------------------------------------------------------------------------

// Milliseconds since the program started, from the page's steady clock (Emscripten's own reads
// the wall clock, which can jump).
EM_JS(Uint32, web_ticks, (), {
    if (Module.mizlClockStart === undefined) Module.mizlClockStart = performance.now();
    return Math.floor(performance.now() - Module.mizlClockStart) >>> 0;
});

Uint32 SDL_GetTicks() { return web_ticks(); }

// Sleeps at least `ms` and hardly more. A browser timer fires a millisecond or so late, and
// when timers are set from timers, as a frame loop does, no earlier than 4 ms: either would
// stretch every frame. So the timer is set to wake a little early and the last stretch is
// waited out on message events, which are never held back; waking on a message also starts the
// next frame's timer afresh.
EM_ASYNC_JS(void, web_sleep, (Uint32 ms), {
    await new Promise(function (wake) {
        var due = performance.now() + ms;
        var channel = Module.mizlWakeChannel;
        if (!channel) channel = Module.mizlWakeChannel = new MessageChannel();
        function check() {
            var left = due - performance.now();
            if (left <= 0) {
                channel.port1.onmessage = null;
                wake();
            } else if (left > 3) {
                setTimeout(check, left - 2);
            } else {
                channel.port1.onmessage = check;
                channel.port2.postMessage(0);
            }
        }
        check();
    });
});

void SDL_Delay(Uint32 ms) { web_sleep(ms); }
