#include "input/input.hpp"

#include <SDL.h>

static PadState pads[MAX_PADS];
static SDL_Joystick* joysticks[MAX_PADS];
static int quit_flag = 0;
static SDL_Event event;

struct KeyBit {
    int key;
    std::uint32_t bit;
};

static constexpr KeyBit KEY_BITS[] = {
    {SDLK_UP, PAD_UP},      {SDLK_DOWN, PAD_DOWN},   {SDLK_LEFT, PAD_LEFT},
    {SDLK_RIGHT, PAD_RIGHT}, {SDLK_z, PAD_FIRE},      {SDLK_SPACE, PAD_FIRE},
    {SDLK_x, PAD_ACTION_2}, {SDLK_c, PAD_ACTION_3},  {SDLK_v, PAD_ACTION_4},
};

// Joystick button n sets JOY_BUTTON_BITS[n]; buttons from 10 on set nothing.
static constexpr std::uint32_t JOY_BUTTON_BITS[] = {
    PAD_ACTION_3, PAD_FIRE,     PAD_ACTION_2, PAD_ACTION_4, PAD_ACTION_5,
    PAD_ACTION_6, PAD_DOWN,     PAD_LEFT,     PAD_UP,       PAD_RIGHT,
};
constexpr int JOY_BUTTON_COUNT = sizeof(JOY_BUTTON_BITS) / sizeof(JOY_BUTTON_BITS[0]);

// SDL 1.2 keeps at most 128 events waiting and drops the rest. The game does not poll on
// every frame (the logo's first second, the title's start sequence, the cannon's explosion),
// so a second of mouse movement could push a key release out of the queue and leave the key
// held for ever. Only keys, joysticks and quit are let in.
static constexpr int IGNORED_EVENTS[] = {
    SDL_ACTIVEEVENT,     SDL_MOUSEMOTION,    SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
    SDL_JOYBALLMOTION,   SDL_JOYHATMOTION,   SDL_SYSWMEVENT,      SDL_VIDEORESIZE,
    SDL_VIDEOEXPOSE,
};

static std::uint32_t key_bit(int key) {
    for (const KeyBit& k : KEY_BITS) {
        if (k.key == key) return k.bit;
    }
    return 0;
}

void open_joysticks() {
    for (int i = 0; i < MAX_PADS; ++i) {
        pads[i] = PadState{0, 0};
        joysticks[i] = nullptr;
    }
    for (int type : IGNORED_EVENTS) {
        SDL_EventState(type, SDL_IGNORE);
    }
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n && i < MAX_PADS; ++i) {
        joysticks[i] = SDL_JoystickOpen(i);
    }
}

void close_joysticks() {
    for (int i = 0; i < MAX_PADS; ++i) {
        if (joysticks[i] != nullptr) {
            SDL_JoystickClose(joysticks[i]);
            joysticks[i] = nullptr;
        }
    }
}

static void axis_motion(const SDL_JoyAxisEvent& e) {
    if (e.which >= MAX_PADS) return;
    std::uint32_t below, above;
    if (e.axis == 0) {
        below = PAD_LEFT;
        above = PAD_RIGHT;
    } else if (e.axis == 1) {
        below = PAD_UP;
        above = PAD_DOWN;
    } else {
        return;
    }
    std::uint32_t& word = pads[e.which].axis;
    word &= ~(below | above);
    if (e.value < -AXIS_THRESHOLD) word |= below;
    if (e.value > AXIS_THRESHOLD) word |= above;
}

static void joy_button(const SDL_JoyButtonEvent& e) {
    if (e.which >= MAX_PADS || e.button >= JOY_BUTTON_COUNT) return;
    const std::uint32_t bit = JOY_BUTTON_BITS[e.button];
    if (e.type == SDL_JOYBUTTONDOWN && e.state == SDL_PRESSED) pads[e.which].buttons |= bit;
    if (e.type == SDL_JOYBUTTONUP && e.state == SDL_RELEASED) pads[e.which].buttons &= ~bit;
}

void poll_input() {
    quit_flag = 0;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            pads[0].buttons |= key_bit(event.key.keysym.sym);
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q) {
                quit_flag = 1;
            }
            break;
        case SDL_KEYUP:
            pads[0].buttons &= ~key_bit(event.key.keysym.sym);
            break;
        case SDL_JOYAXISMOTION:
            axis_motion(event.jaxis);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            joy_button(event.jbutton);
            break;
        case SDL_QUIT:
            quit_flag = 1;
            break;
        default:
            break;
        }
    }
}

std::uint32_t player_buttons() { return pads[0].buttons | pads[0].axis; }

int quit_requested() { return quit_flag; }

const PadState& pad_state(int pad) { return pads[pad]; }
