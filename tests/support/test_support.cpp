/*
 * Lets suites feed the game input and read back what it drew. The key, stick and button helpers
 * fill in an SDL event, bring the fake device state in line with it and then push it for the next
 * poll. For output, the draw queue is drained into a list or thrown away, and single pixels are
 * read from the window surface.
 */
#include "support/test_support.hpp"

#include <SDL.h>

#include <cstdio>

#include "display/presenter.hpp"
#include "input/input.hpp"
#include "support/fake_devices.hpp"

std::vector<DrawCommand> take_queue() {
    std::vector<DrawCommand> out;
    DrawCommand c;
    while (draw_queue_pop(&c)) out.push_back(c);
    return out;
}

void discard_queue() {
    DrawCommand c;
    while (draw_queue_pop(&c)) {
    }
}

std::uint32_t window_pixel(int x, int y) {
    SDL_Surface* s = screen_surface;
    // The pitch counts bytes and may include padding, so the row is found on a byte pointer before
    // the cast to 32-bit words. Nothing checks x and y; they must lie inside the window.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

void push_key(int sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    fake_state_follow(e);
    SDL_PushEvent(&e);
}

void push_joy_axis(int joystick, int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.which = static_cast<Uint8>(joystick);
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    fake_state_follow(e);
    SDL_PushEvent(&e);
}

void push_joy_button(int joystick, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.which = static_cast<Uint8>(joystick);
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    fake_state_follow(e);
    SDL_PushEvent(&e);
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void release_all_input() {
    static const int keys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_z,
                               SDLK_SPACE, SDLK_x, SDLK_c, SDLK_v};
    // Reads what is already waiting first, which leaves room for the 9 key events and 12 events a
    // pad pushed below.
    poll_input();
    for (int k : keys) push_key(k, false);
    for (int pad = 0; pad < MAX_PADS; ++pad) {
        for (int b = 0; b < 10; ++b) push_joy_button(pad, b, false);
        push_joy_axis(pad, 0, 0);
        push_joy_axis(pad, 1, 0);
    }
    poll_input();
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    return bytes;
}
