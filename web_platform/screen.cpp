// The window on a web page: the surface's pixels onto the page's canvas.
//
// Supplies   SDL_LockSurface, SDL_UnlockSurface, SDL_FillRect, SDL_UpdateRect, in place of
//            Emscripten's own. Its SDL keeps the picture in the canvas: every lock reads the
//            whole canvas back into memory and every unlock writes it all out again, twice the
//            window's 13 MB (in mizlgroth_wqhd) each frame. Here the surface's pixels stay in
//            the program's memory for good.
// Keeps      Emscripten's SDL_SetVideoMode (the canvas's size, the surface and its memory).
// Also does  SDL_UpdateRect of the whole window (0, 0, 0, 0) is the end of a frame on the web:
//            it puts the pixels on the canvas in one call, counts the frame for the page
//            (Module.onFramePresented) and yields to the browser (web_yield, clock.cpp) unless
//            the presenter's wait just did, so that the browser shows the frame and delivers
//            keys, pads and sound between any two frames; while the page is hidden the yield
//            holds the program until it is shown.
// Drops      updates and fills of part of the window: the presenter updates and fills only
//            the whole window.
// The page's side is screen.js, plain functions that the EM_JS bodies here call.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

#include "clock.hpp"

// ---------------------------------------------------------------------------------------------
// The surface and the canvas
// ---------------------------------------------------------------------------------------------

// The canvas shows the pixel memory as it is (screen.js): each pixel's bytes in memory are red,
// green, blue and alpha, and the game's greys (0xFF000000 + g * 0x010101) are g, g, g, 255
// there.
EM_JS(void, web_put_pixels, (const void* pixels, int width, int height), {
    Module.mizlScreen = mizlScreenFor(Module.mizlScreen, Module.canvas, HEAPU8.buffer, pixels, width, height, ImageData);
    mizlPutScreen(Module.mizlScreen);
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
    web_put_pixels(s->pixels, s->w, s->h);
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

// The whole surface only (rect null): the presenter's start-up blue. A rectangle is refused.
int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 colour) {
    if (dst == nullptr || dst->pixels == nullptr || rect != nullptr) return -1;
    const std::uint32_t pixel = canvas_pixel(colour);
    for (int py = 0; py < dst->h; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) +
                                                     py * dst->pitch);
        for (int px = 0; px < dst->w; ++px) row[px] = pixel;
    }
    return 0;
}

// SDL's (0, 0, 0, 0) is the whole window: that is a frame shown, counted by the page, and the
// browser gets its turn to put it on the screen and to deliver keys, pads and sound. The frame
// pace stays the presenter's own: the browser has had its turn during the presenter's wait, and
// when the wait was 0 the yield gives it one (web_yield). An update of part of the window is
// ignored.
void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    if (screen == nullptr || screen->pixels == nullptr) return;
    if (x != 0 || y != 0 || w != 0 || h != 0) return;
    shown_surface = screen;
    mizl_web_show_frame();
    web_yield();
}
