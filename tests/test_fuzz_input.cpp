// Random SDL events by the million through poll_input: whatever a desktop sends, the pads hold
// only the game's own bits, the quit request follows exactly the quit events and keys, and
// nothing sticks once every key and button is let go. MIZL_FUZZ_EVENTS sets the number of
// events (two million by default).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "input/input.hpp"
#include "support/fake_devices.hpp"
#include "support/test_support.hpp"

namespace {

// SDL 1.2 keeps at most 127 events waiting; stay well below so that no push is refused.
constexpr int BATCH_MAX = 100;

// The keys the game knows come up often, so that the same key goes down and up many times.
constexpr int KNOWN_KEYS[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_z,
                              SDLK_SPACE, SDLK_x,  SDLK_c,    SDLK_v};

// Axis values around the threshold and at the ends of the range, besides uniform ones.
constexpr int AXIS_EDGES[] = {-32768, -32767, -20001, -20000, -19999, -1, 0,
                              1,      19999,  20000,  20001,  32766,  32767};

std::uint32_t event_count() {
    if (const char* s = std::getenv("MIZL_FUZZ_EVENTS")) return std::strtoul(s, nullptr, 10);
    return 2'000'000;
}

SDL_SysWMmsg wm_message;  // random bytes that the window-manager events point at

struct Fuzzer {
    std::mt19937 rng;

    explicit Fuzzer(std::uint32_t seed) : rng(seed) {}

    int below(int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }

    int key_sym() {
        switch (below(4)) {
        case 0: return KNOWN_KEYS[below(sizeof(KNOWN_KEYS) / sizeof(KNOWN_KEYS[0]))];
        case 1: return below(SDLK_LAST);
        // Symbols SDL never sends, up to what its key type can hold (0..511).
        case 2: return SDLK_LAST + below(512 - SDLK_LAST);
        default: return below(8) == 0 ? (below(2) ? SDLK_ESCAPE : SDLK_q) : below(128);
        }
    }

    int axis_value() {
        if (below(3) == 0) return AXIS_EDGES[below(sizeof(AXIS_EDGES) / sizeof(AXIS_EDGES[0]))];
        return below(65536) - 32768;
    }

    // Joystick indices, axes and buttons over the whole byte, small ones more often.
    Uint8 small_or_any() { return static_cast<Uint8>(below(2) ? below(12) : below(256)); }

    // One event of any of SDL 1.2's 32 types, its other bytes random. Returns whether the game
    // must take it as a quit request.
    bool make(SDL_Event* e) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(e);
        for (std::size_t i = 0; i < sizeof(SDL_Event); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
        // Half the events are the kinds the game reads, the rest any type at all.
        static constexpr Uint8 READ_TYPES[] = {SDL_KEYDOWN,        SDL_KEYUP,
                                               SDL_JOYAXISMOTION,  SDL_JOYBUTTONDOWN,
                                               SDL_JOYBUTTONUP,    SDL_QUIT};
        const Uint8 type = below(2) ? READ_TYPES[below(6)] : static_cast<Uint8>(below(SDL_NUMEVENTS));
        e->type = type;
        switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e->key.keysym.sym = static_cast<SDLKey>(key_sym());
            return type == SDL_KEYDOWN &&
                   (e->key.keysym.sym == SDLK_ESCAPE || e->key.keysym.sym == SDLK_q);
        case SDL_JOYAXISMOTION:
            e->jaxis.which = small_or_any();
            e->jaxis.axis = small_or_any();
            e->jaxis.value = static_cast<Sint16>(axis_value());
            return false;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            e->jbutton.which = small_or_any();
            e->jbutton.button = small_or_any();
            // Mostly the state that matches the type, now and then a contradicting one.
            e->jbutton.state = below(8) == 0 ? static_cast<Uint8>(rng())
                                             : (type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED);
            return false;
        case SDL_QUIT:
            return true;
        case SDL_SYSWMEVENT:
            // SDL copies the window-manager message when the event is pushed.
            e->syswm.msg = &wm_message;
            return false;
        default:
            return false;
        }
    }
};

TEST(InputFuzz, RandomEventsKeepPadsToTheirBitsAndQuitToItsEvents) {
    release_all_input();
    const std::uint32_t seed = 0x5eed1234;
    Fuzzer fuzz(seed);
    const std::uint32_t total = event_count();
    std::uint32_t sent = 0;
    int quit_batches = 0;
    int quiet_batches = 0;

    while (sent < total) {
        const int n = 1 + fuzz.below(BATCH_MAX);
        // Half the batches hold no quit at all (Escape and Q may still go up), so that both
        // answers are asked of batches of every size.
        const bool quiet = fuzz.below(2) == 0;
        bool quit_expected = false;
        for (int i = 0; i < n; ++i) {
            SDL_Event e;
            bool quits = fuzz.make(&e);
            while (quiet && quits) quits = fuzz.make(&e);
            quit_expected |= quits;
            fake_state_follow(e);  // as SDL's own key table and joystick state would
            ASSERT_EQ(SDL_PushEvent(&e), 0) << "event " << sent + i << " refused by SDL";
        }
        sent += static_cast<std::uint32_t>(n);
        poll_input();

        SCOPED_TRACE(testing::Message() << "seed " << seed << ", events up to " << sent);
        for (int pad = 0; pad < MAX_PADS; ++pad) {
            ASSERT_EQ(pad_state(pad).buttons & ~PAD_ALL_BITS, 0u) << "pad " << pad;
            ASSERT_EQ(pad_state(pad).axis & ~PAD_ALL_BITS, 0u) << "pad " << pad;
        }
        ASSERT_EQ(quit_requested(), quit_expected ? 1 : 0);
        ASSERT_EQ(SDL_PollEvent(nullptr), 0) << "poll_input left events waiting";
        (quit_expected ? quit_batches : quiet_batches) += 1;
    }
    // Both answers of the quit test were asked many times, or the fuzz says little.
    EXPECT_GT(quit_batches, 1000);
    EXPECT_GT(quiet_batches, 1000);

    // Whatever the fuzz left held, letting go of every key, button and stick clears it all.
    release_all_input();
    for (int pad = 0; pad < MAX_PADS; ++pad) {
        EXPECT_EQ(pad_state(pad).buttons, 0u) << "pad " << pad;
        EXPECT_EQ(pad_state(pad).axis, 0u) << "pad " << pad;
    }
    EXPECT_EQ(player_buttons(), 0u);
}

}  // namespace
