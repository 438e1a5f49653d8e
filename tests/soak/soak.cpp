// The soak: game after game through the main cycle, with seeded random input delivered as real
// SDL events, each game starting from a seeded scenario that random play would seldom reach.
// After every pass of the cycle, before the next frame paints it, the queue and the play state
// are inspected. MIZL_SOAK_FRAMES sets the game frames to play (default 500000 per program),
// MIZL_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "input/input.hpp"
#include "play/bombs.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/game.hpp"
#include "play/saucer.hpp"
#include "shell/game_main.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/test_support.hpp"

namespace {

std::uint32_t env_or(const char* name, std::uint32_t fallback) {
    const char* s = std::getenv(name);
    return s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10)) : fallback;
}

using Rng = std::mt19937;

int below(Rng& rng, int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); }

// ---------------------------------------------------------------------------------------------
// Input: keys held and let go, joystick buttons and sticks, on both pads
// ---------------------------------------------------------------------------------------------

constexpr int SOAK_KEYS[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_z, SDLK_SPACE, SDLK_UP, SDLK_DOWN, SDLK_x};
constexpr int STICK_VALUES[] = {-32768, -20001, -20000, 0, 20000, 20001, 32767};

void random_input(Rng& rng) {
    // SDL keeps 127 events; while the game reads none (an explosion, the logo's first second)
    // the queue fills up and further events are refused, as they are on a desktop.
    if (below(rng, 100) >= 35) return;
    const int what = below(rng, 10);
    if (what < 6) {
        const int key = SOAK_KEYS[below(rng, sizeof(SOAK_KEYS) / sizeof(SOAK_KEYS[0]))];
        push_key(key, below(rng, 2) == 0);
    } else if (what < 8) {
        push_joy_button(below(rng, 2), below(rng, 12), below(rng, 2) == 0);
    } else {
        const int value = below(rng, 2) ? STICK_VALUES[below(rng, 7)] : below(rng, 65536) - 32768;
        push_joy_axis(below(rng, 2), below(rng, 3), value);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenarios, set on a game right after its set-up
// ---------------------------------------------------------------------------------------------

enum Scenario {
    FULL_FORMATION,
    FEW_ALIENS_LEFT,
    ABOUT_TO_LAND,
    SAUCER_IN_FLIGHT,
    BOMBS_FALLING,
    LAST_CANNON_EXPLODING,
    SCENARIO_COUNT
};

constexpr const char* SCENARIO_NAMES[SCENARIO_COUNT] = {
    "full formation", "few aliens left", "about to land", "saucer in flight",
    "128 bombs falling", "last cannon exploding"};

// A handful of aliens anywhere in the formation; a lone one may already be exploding, so that
// the wave is cleared within the frame.
void leave_aliens(Rng& rng, int keep) {
    for (Alien& a : formation) a.kind = 0;
    int slot = 0;
    for (int i = 0; i < keep; ++i) {
        slot = below(rng, FORMATION_SIZE);
        formation[slot].kind = static_cast<std::int8_t>(1 + below(rng, 3));
    }
    formation_recount();
    if (keep == 1) {
        hit_slot = slot;
        explosion_ticks = 1 + below(rng, 20);
    }
    for (slot = 0; slot < FORMATION_SIZE; ++slot) {
        if (formation[slot].kind != 0) {
            step_index = slot;
            break;
        }
    }
}

// The bottom row one descent above the landing row. Either the current sweep descends, or the
// formation marches right a few sweeps short of its turn, and descends there.
void lower_formation(Rng& rng) {
    const int drop = LANDING_Y - 8 - formation_row_y(0);
    int shift = 0;
    if (below(rng, 2) == 0) {
        formation_dir = DIR_DOWN;
    } else {
        const int first_turning_x = (RIGHT_TURN_X + 3) / 4 * 4;
        shift = first_turning_x - 4 * (1 + below(rng, 10)) - formation_col_x(FORMATION_COLS - 1);
    }
    for (Alien& a : formation) {
        a.y = static_cast<std::int16_t>(a.y + drop);
        a.x = static_cast<std::int16_t>(a.x + shift);
    }
}

void fill_bombs(Rng& rng) {
    for (Bomb& b : bombs) {
        b.x = static_cast<std::int16_t>(formation_col_x(below(rng, FORMATION_COLS)));
        b.y = static_cast<std::int16_t>(formation_row_y(0) + 8 + below(rng, BOMB_FLOOR_Y - formation_row_y(0) - 8));
        b.kind = static_cast<std::uint8_t>(1 + below(rng, 2));
        b.frame = static_cast<std::uint8_t>(below(rng, 256));
    }
    player_x = 1 + below(rng, CANNON_MAX_X);
    respawn_timer = 0;  // in reach of the bombs
}

void set_scenario(Scenario s, Rng& rng) {
    switch (s) {
    case FULL_FORMATION: break;
    case FEW_ALIENS_LEFT: leave_aliens(rng, below(rng, 4) != 0 ? 1 : 2 + below(rng, 5)); break;
    case ABOUT_TO_LAND: lower_formation(rng); break;
    case SAUCER_IN_FLIGHT: saucer.saucer_wait = 1 + below(rng, 30); break;
    case BOMBS_FALLING: fill_bombs(rng); break;
    case LAST_CANNON_EXPLODING:
        lives = 0;
        player_explosion_timer = 1 + below(rng, 90);
        break;
    case SCENARIO_COUNT: break;
    }
}

// ---------------------------------------------------------------------------------------------
// What every pass must leave
// ---------------------------------------------------------------------------------------------

struct Watch {
    std::int32_t last_score = 0;
    std::int32_t last_hiscore = 0;
};

testing::AssertionResult queue_ok(bool in_play) {
    for (std::int32_t i = 0; i < draw_queue.pending; ++i) {
        const DrawCommand& c = draw_queue.slots[(draw_queue.read_index + i) % DRAW_QUEUE_LEN];
        if (c.x < 0 || c.y < 0 || c.w < 0 || c.h < 0 || c.x + c.w > SCREEN_W ||
            c.y + c.h > SCREEN_H) {
            return testing::AssertionFailure()
                   << "command " << i << " at (" << c.x << ", " << c.y << ") " << c.w << " x "
                   << c.h << (c.pixels != nullptr ? " sprite" : " fill") << " leaves the window";
        }
    }
    // Within a pass the queue only grows, so a queue that never filled up lost nothing.
    if (in_play && draw_queue.pending >= DRAW_QUEUE_LEN - 1) {
        return testing::AssertionFailure() << "the draw queue filled up: orders were dropped";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult play_ok(Watch& w, bool in_game) {
    if (in_game && score < w.last_score) {
        return testing::AssertionFailure() << "score fell from " << w.last_score << " to " << score;
    }
    if (hiscore < w.last_hiscore) {
        return testing::AssertionFailure() << "hiscore fell from " << w.last_hiscore << " to " << hiscore;
    }
    w.last_score = score;
    w.last_hiscore = hiscore;
    if (lives < -1 || lives > 2) return testing::AssertionFailure() << "lives " << lives;
    for (int slot = 0; slot < FORMATION_SIZE; ++slot) {
        const Alien& a = formation[slot];
        if (a.kind < 0 || a.kind > 3) {
            return testing::AssertionFailure() << "slot " << slot << " holds kind " << int{a.kind};
        }
        if (a.kind != 0 && a.x % 4 != 0) {
            return testing::AssertionFailure() << "alien " << slot << " at x " << a.x;
        }
    }
    return testing::AssertionSuccess();
}

// Every sounding voice plays one of the sounds of that voice, inside its play length.
testing::AssertionResult voices_ok() {
    SDL_LockAudio();
    testing::AssertionResult result = testing::AssertionSuccess();
    for (int v = 0; v < VOICE_COUNT; ++v) {
        const SoundChannel c = channels[v];
        if (c.remaining <= 0) continue;
        int sound = -1;
        for (int s = 0; s < SOUND_COUNT; ++s) {
            if (SOUND_VOICE[s] == v && SOUND_BLOCKS[s] == c.data) sound = s;
        }
        if (sound < 0) {
            result = testing::AssertionFailure() << "voice " << v << " plays no sound of its own";
        } else if (c.length != play_length(SOUND_STORED_SIZE[sound]) || c.remaining > c.length ||
                   c.loop != 0) {
            result = testing::AssertionFailure()
                     << "voice " << v << " at " << c.remaining << " of " << c.length
                     << " samples of sound " << sound << (c.loop != 0 ? ", looping" : "");
        }
    }
    SDL_UnlockAudio();
    return result;
}

// ---------------------------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------------------------

TEST(Soak, GamesFromSeededScenariosUnderRandomInput) {
    const std::uint32_t frames_wanted = env_or("MIZL_SOAK_FRAMES", 500'000);
    const std::uint32_t seed = env_or("MIZL_SOAK_SEED", 20261222);
    Rng rng(seed);
    ASSERT_EQ(audio_open(), 0) << "the soak listens to the real mixer (SDL_AUDIODRIVER=dummy)";
    release_all_input();

    std::uint64_t game_frames = 0, passes = 0, waves = 0, games = 0, landings = 0;
    std::uint64_t scenario_games[SCENARIO_COUNT] = {};
    std::uint32_t frames_this_game = 0, game_budget = 0;
    Scenario scenario = FULL_FORMATION;
    Watch watch;
    GameFlowState flow = FLOW_START;

    while (game_frames < frames_wanted) {
        random_input(rng);
        const GameFlowState before = flow;
        const int live_before = count_live_aliens();
        flow = flow_step(flow);
        passes += 1;

        if (before == FLOW_GAME_SETUP) {
            scenario = static_cast<Scenario>(below(rng, SCENARIO_COUNT));
            set_scenario(scenario, rng);
            scenario_games[scenario] += 1;
            watch.last_score = 0;
            frames_this_game = 0;
            // A full formation takes hours to land; each game gets a budget of frames, after
            // which it loses its last cannon.
            game_budget = 500 + static_cast<std::uint32_t>(below(rng, 6000));
        }
        if (before == FLOW_GAME) {
            game_frames += 1;
            frames_this_game += 1;
            if (flow == FLOW_GAME && count_live_aliens() > live_before) waves += 1;
            if (flow == FLOW_GAME_OVER_SETUP) {
                games += 1;
                landings += lives >= 0 ? 1 : 0;
            }
            if (flow == FLOW_GAME && frames_this_game == game_budget && player_explosion_timer == 0) {
                lives = 0;
                player_explosion_timer = 1;
            }
        }

        SCOPED_TRACE(testing::Message() << "seed " << seed << ", pass " << passes << ", state "
                                        << before << ", game frame " << frames_this_game
                                        << " of a game from " << SCENARIO_NAMES[scenario]);
        const bool in_game = before == FLOW_GAME || before == FLOW_GAME_SETUP;
        ASSERT_TRUE(queue_ok(in_game));
        ASSERT_TRUE(play_ok(watch, before == FLOW_GAME));
        ASSERT_TRUE(voices_ok());
    }
    audio_close();
    release_all_input();

    std::printf("soak %s: %llu game frames (%llu passes), %llu waves cleared, %llu games ended "
                "(%llu by landing), seed %u\n",
                MIZL_PROFILE_NAME, static_cast<unsigned long long>(game_frames),
                static_cast<unsigned long long>(passes), static_cast<unsigned long long>(waves),
                static_cast<unsigned long long>(games), static_cast<unsigned long long>(landings),
                seed);
    for (int s = 0; s < SCENARIO_COUNT; ++s) {
        std::printf("  games from %-22s %llu\n", SCENARIO_NAMES[s],
                    static_cast<unsigned long long>(scenario_games[s]));
    }
    EXPECT_GT(waves, 0u);
    EXPECT_GT(games, 0u);
    EXPECT_GT(landings, 0u);
}

}  // namespace
