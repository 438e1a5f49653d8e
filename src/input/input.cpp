#include "input/input.hpp"

#include <SDL.h>

static PadState pads[MAX_PADS];
static SDL_Joystick* joysticks[MAX_PADS];
static int joystick_buttons[MAX_PADS];  // how many buttons and axes each open joystick has
static int joystick_axes[MAX_PADS];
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
// so a second of mouse movement could push key releases out of the queue. Only keys, joysticks
// and quit are let in.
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
        joystick_buttons[i] = 0;
        joystick_axes[i] = 0;
    }
    for (int type : IGNORED_EVENTS) {
        SDL_EventState(type, SDL_IGNORE);
    }
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n && i < MAX_PADS; ++i) {
        joysticks[i] = SDL_JoystickOpen(i);
        if (joysticks[i] != nullptr) {
            joystick_buttons[i] = SDL_JoystickNumButtons(joysticks[i]);
            joystick_axes[i] = SDL_JoystickNumAxes(joysticks[i]);
        }
    }
}

void close_joysticks() {
    for (int i = 0; i < MAX_PADS; ++i) {
        if (joysticks[i] != nullptr) {
            SDL_JoystickClose(joysticks[i]);
            joysticks[i] = nullptr;
        }
        joystick_buttons[i] = 0;
        joystick_axes[i] = 0;
    }
}

// The two direction bits of axis 0 (left, right) or axis 1 (up, down); 0 for other axes.
static std::uint32_t axis_bits(int axis) {
    if (axis == 0) return PAD_LEFT | PAD_RIGHT;
    if (axis == 1) return PAD_UP | PAD_DOWN;
    return 0;
}

// The bit of `bits` that a stick at `value` holds: the lower one below the threshold, the
// upper one beyond it, none in between.
static std::uint32_t stick_bit(std::uint32_t bits, int value) {
    const std::uint32_t below = bits & (PAD_LEFT | PAD_UP);
    const std::uint32_t above = bits & (PAD_RIGHT | PAD_DOWN);
    if (value < -AXIS_THRESHOLD) return below;
    if (value > AXIS_THRESHOLD) return above;
    return 0;
}

static void axis_motion(const SDL_JoyAxisEvent& e) {
    if (e.which >= MAX_PADS) return;
    const std::uint32_t bits = axis_bits(e.axis);
    std::uint32_t& word = pads[e.which].axis;
    word = (word & ~bits) | stick_bit(bits, e.value);
}

static void joy_button(const SDL_JoyButtonEvent& e) {
    if (e.which >= MAX_PADS || e.button >= JOY_BUTTON_COUNT) return;
    const std::uint32_t bit = JOY_BUTTON_BITS[e.button];
    if (e.type == SDL_JOYBUTTONDOWN && e.state == SDL_PRESSED) pads[e.which].buttons |= bit;
    if (e.type == SDL_JOYBUTTONUP && e.state == SDL_RELEASED) pads[e.which].buttons &= ~bit;
}

// SDL keeps its own key table and joystick state, and those stay true when the queue is full and
// events are dropped: a release lost while the game was not reading would otherwise leave its
// bit set for good. After the events, a bit stays only while one of its keys, buttons or stick
// directions is still held; nothing is set here. So letting go of Space while Z is held still
// clears fire until Z goes down again, and a stick that rests off centre when its joystick opens
// moves nothing until it moves.

// The key bits whose keys SDL's table shows down. A key beyond the table keeps what its events
// said, and so does every key when SDL gives no table.
static std::uint32_t keys_held() {
    int key_count = 0;
    const Uint8* keys = SDL_GetKeyState(&key_count);
    if (keys == nullptr) key_count = 0;
    std::uint32_t held = 0;
    for (const KeyBit& k : KEY_BITS) {
        if (k.key >= key_count || keys[k.key] != 0) held |= k.bit;
    }
    return held;
}

// The button bits whose buttons pad p's joystick shows down.
static std::uint32_t buttons_held(int p) {
    std::uint32_t held = 0;
    if (joysticks[p] == nullptr) return held;
    for (int b = 0; b < joystick_buttons[p] && b < JOY_BUTTON_COUNT; ++b) {
        if (SDL_JoystickGetButton(joysticks[p], b) != 0) held |= JOY_BUTTON_BITS[b];
    }
    return held;
}

// The stick bits that pad p's stick still holds: each direction while its axis stands beyond
// the threshold on that side.
static std::uint32_t stick_held(int p) {
    std::uint32_t held = 0;
    if (joysticks[p] == nullptr) return held;
    for (int a = 0; a < joystick_axes[p] && a < 2; ++a) {
        held |= stick_bit(axis_bits(a), SDL_JoystickGetAxis(joysticks[p], a));
    }
    return held;
}

static void settle_pads() {
    const std::uint32_t keys = keys_held();
    for (int p = 0; p < MAX_PADS; ++p) {
        pads[p].buttons &= (p == 0 ? keys : 0) | buttons_held(p);
        pads[p].axis &= stick_held(p);
    }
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
    settle_pads();
}

std::uint32_t player_buttons() { return pads[0].buttons | pads[0].axis; }

int quit_requested() { return quit_flag; }

const PadState& pad_state(int pad) { return pads[pad]; }
