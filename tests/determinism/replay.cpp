// A scripted run of the whole program, for comparing the desktop build with the web build frame
// by frame. This one file is linked into both, beside the game's own main:
//
//  - the clock: SDL_GetTicks and SDL_Delay are wrapped at link time (-Wl,--wrap), so time moves
//    only by the game's own frame waits and every run sees the same ticks. On the web the wait
//    still hands control back to the browser, for no time at all;
//  - the keys: each wait is a frame, and on fixed frames the script pushes key events into
//    SDL's queue, where the game's next poll finds them, and also sets SDL's key table
//    (SDL_GetKeyState, wrapped) as a real key would; the script ends with Escape;
//  - the recorder: every time the window is shown, the hash of its pixels and the frame's
//    number are recorded. The desktop hashes the window surface after SDL_UpdateRect and prints
//    one line a picture; the web hashes the page's canvas, what the browser shows, after the web
//    presenter has put the frame there, and hands the lines to the page (window.mizlReplay).
//
// Both hash the same thing: every pixel as the word R | G << 8 | B << 16 | 0xFF << 24, row by
// row, through 32-bit FNV-1a. At the end the run also says which parts of play it went
// through, so that a script that no longer reaches the saucer cannot pass unnoticed.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "play/bombs.hpp"
#include "play/cannon.hpp"
#include "play/game.hpp"
#include "play/saucer.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

struct ScriptKey {
    int frame;  // pushed when this frame's wait begins
    int sym;
    bool down;
};

// Fire from early in the logo skips it on its 62nd frame, and, still held, starts the game on
// the title's 31st; the start sequence ends on the title's 120th frame (frame 182), so play
// begins at frame 183. Then the cannon walks, fires and stands while bombs fall, the saucer
// comes out 240 frames into the game and the formation keeps stepping.
constexpr ScriptKey SCRIPT[] = {
    {20, SDLK_z, true},
    {150, SDLK_z, false},
    // play
    {200, SDLK_RIGHT, true},
    {260, SDLK_RIGHT, false},
    {262, SDLK_SPACE, true},
    {266, SDLK_SPACE, false},
    {300, SDLK_LEFT, true},
    {330, SDLK_z, true},
    {334, SDLK_z, false},
    {340, SDLK_LEFT, false},
    {380, SDLK_z, true},
    {384, SDLK_z, false},
    {420, SDLK_RIGHT, true},
    {421, SDLK_z, true},
    {470, SDLK_z, false},
    {500, SDLK_RIGHT, false},
    {520, SDLK_LEFT, true},
    {560, SDLK_LEFT, false},
    {561, SDLK_SPACE, true},
    {600, SDLK_SPACE, false},
    {640, SDLK_z, true},
    {700, SDLK_z, false},
    {720, SDLK_ESCAPE, true},
};
constexpr int SCRIPT_LENGTH = sizeof(SCRIPT) / sizeof(SCRIPT[0]);

std::uint32_t now_ms = 0;
int frame = 0;        // waits so far: the number of the frame being presented
int next_key = 0;     // the script's next entry

// What the run went through, for the closing line.
bool saw_play = false;
bool saw_move = false;
bool saw_shot = false;
bool saw_bomb = false;
bool saw_saucer = false;
bool saw_points = false;
std::int32_t first_player_x = -1;

// SDL's key table, which the input module settles its pads against after every poll. A real
// key moves it when the key reaches the program (from the X server, or the page's key events);
// a pushed event does not, so the script moves it with its events.
Uint8 key_table[SDLK_LAST];

void push_key(int sym, bool down) {
    if (sym >= 0 && sym < SDLK_LAST) key_table[sym] = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

void note_play() {
    // Lives stay 0 until the first game sets them up; the script ends before it is over.
    if (!saw_play) {
        saw_play = lives > 0;
        if (saw_play) first_player_x = player_x;
        return;
    }
    saw_move = saw_move || player_x != first_player_x;
    saw_shot = saw_shot || shot.active != 0;
    for (const Bomb& b : bombs) saw_bomb = saw_bomb || b.kind != 0;
    saw_saucer = saw_saucer || saucer.saucer_x != SAUCER_PARKED_X;
    saw_points = saw_points || score > 0;
}

void summary_line(char* line, int size) {
    std::snprintf(line, static_cast<std::size_t>(size),
                  "replay %s: %d frames; play %d move %d shot %d bomb %d saucer %d points %d",
                  MIZL_PROFILE_NAME, frame, saw_play, saw_move, saw_shot, saw_bomb, saw_saucer,
                  saw_points);
}

}  // namespace

#ifdef __EMSCRIPTEN__

// The canvas as the browser holds it, read back and hashed as the desktop hashes its surface.
// getImageData gives the canvas's own pixels, unpremultiplied, R, G, B, A in memory order, so
// each little-endian word is already R | G << 8 | B << 16 | A << 24 with A = 255.
EM_JS(unsigned, replay_canvas_hash, (), {
    const canvas = document.getElementById('screen');
    let ctx = canvas.getContext('2d');
    if (!ctx) {
        // A WebGL canvas: copied, within the frame's own task, onto a 2D one.
        const copy = Module.replayCopy || (Module.replayCopy = document.createElement('canvas'));
        copy.width = canvas.width;
        copy.height = canvas.height;
        ctx = copy.getContext('2d');
        ctx.drawImage(canvas, 0, 0);
    }
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    const words = new Uint32Array(data.buffer, data.byteOffset, data.byteLength >> 2);
    let h = 0x811c9dc5;
    for (let i = 0; i < words.length; ++i) {
        h = Math.imul(h ^ words[i], 0x01000193);
    }
    return h >>> 0;
});

EM_JS(void, replay_record, (int frame, unsigned hash, int w, int h), {
    const r = window.mizlReplay || (window.mizlReplay = { pictures: [], summary: null });
    r.pictures.push(frame + ' ' + (hash >>> 0).toString(16).padStart(8, '0') + ' ' + w + 'x' + h);
});

EM_JS(void, replay_summary, (const char* line), {
    const r = window.mizlReplay || (window.mizlReplay = { pictures: [], summary: null });
    r.summary = UTF8ToString(line);
});

#else

namespace {

std::uint32_t surface_hash(SDL_Surface* s) {
    std::uint32_t h = 0x811c9dc5u;
    const SDL_PixelFormat* f = s->format;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t r = (p & f->Rmask) >> f->Rshift;
            const std::uint32_t g = (p & f->Gmask) >> f->Gshift;
            const std::uint32_t b = (p & f->Bmask) >> f->Bshift;
            h = (h ^ (r | g << 8 | b << 16 | 0xFF000000u)) * 0x01000193u;
        }
    }
    return h;
}

}  // namespace

#endif

namespace {

// The summary goes out at every frame on the web (the page outlives the program) and once, at
// exit, on the desktop.
void summarise() {
    char line[160];
    summary_line(line, sizeof line);
#ifdef __EMSCRIPTEN__
    replay_summary(line);
#else
    std::printf("%s\n", line);
#endif
}

void frame_begins() {
    frame += 1;
    note_play();
    while (next_key < SCRIPT_LENGTH && SCRIPT[next_key].frame <= frame) {
        push_key(SCRIPT[next_key].sym, SCRIPT[next_key].down);
        next_key += 1;
    }
#ifdef __EMSCRIPTEN__
    summarise();
#else
    if (frame == 1) std::atexit(summarise);
#endif
}

}  // namespace

extern "C" {

Uint32 __wrap_SDL_GetTicks(void) { return now_ms; }

void __wrap_SDL_Delay(Uint32 ms) {
    now_ms += ms;
    frame_begins();
#ifdef __EMSCRIPTEN__
    emscripten_sleep(0);
#endif
}

Uint8* __wrap_SDL_GetKeyState(int* numkeys) {
    if (numkeys != nullptr) *numkeys = SDLK_LAST;
    return key_table;
}

#ifdef __EMSCRIPTEN__

// The web presenter's last step, which puts the finished frame on the canvas.
void __real_mizl_web_show_frame(void);
void __wrap_mizl_web_show_frame(void) {
    __real_mizl_web_show_frame();
    replay_record(frame, replay_canvas_hash(), SCREEN_W, SCREEN_H);
}

#else

void __real_SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __wrap_SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    __real_SDL_UpdateRect(s, x, y, w, h);
    std::printf("%d %08x %dx%d\n", frame, surface_hash(s), s->w, s->h);
}

#endif

}  // extern "C"
