// The real program in a real X server, driven and watched from outside: the window, the
// screens of the attract cycle, a game, the sound stream, every way of quitting, and the X
// server or the Wayland compositor (weston nested in the X server) lost under it.
//
// Every case runs on classic SDL 1.2 and on sdl12-compat. Besides the plain paths: a 164-key
// storm in each stretch that reads no input (the logo's first second, the title's start
// sequence, the cannon's explosion, the cannon standing where a bomb of a new game without its
// opening shot comes down, worked out with the game's own play code by bomb_landings.cpp)
// leaving no key stuck; the X server killed under the running program once its logo is up
// (status 1, and under LOST_DISPLAY_CPU_S of processor time after the loss: no spinning); a
// sound driver that does not exist, where the game runs silent.
//   MIZL_E2E_SDL_LIBRARY_PATH  another SDL 1.2 build to run on
//   MIZL_E2E_KEEP=1            keeps every run's output and recorded sound (a failed check
//                              always keeps its last screenshot)
//   MIZL_E2E_PROGRAM           another program to run
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "fake_wayland.hpp"
#include "harness.hpp"
#include "sound/sound_catalog.hpp"

namespace {

// Every wait is for a state the screen shows; these bound them on a slow, busy machine.
constexpr double START_TIMEOUT_S = 60;
constexpr double STATE_TIMEOUT_S = 60;
constexpr double EXIT_TIMEOUT_S = 60;
// The processor time a program may use between losing its X server and its end: a few frames'.
constexpr double LOST_DISPLAY_CPU_S = 0.5;
// A lost Wayland compositor ends the program within a few seconds, on a busy machine too.
constexpr double LOST_COMPOSITOR_EXIT_S = 5;
// The cannon standing where a bomb will come down: the first bomb taken is the first that it
// can reach this many frames before the bomb does, in the first LANDING_SEARCH_FRAMES of a game.
// The time-out only ends a wait that the program no longer answers.
constexpr int LANDING_SPARE_FRAMES = 240;
constexpr int LANDING_SEARCH_FRAMES = 20000;
constexpr double BOMB_TIMEOUT_S = 300;

// SDL 1.2 keeps at most 128 events and drops the rest: of the storm's 164 key events the last,
// the releases of Right and Z, are lost.
constexpr int STORM_TAPS = 40;
constexpr int CANNON_START_X = 10;
constexpr int STILL_LOOKS = 10;
constexpr long AUDIO_BLOCK = 2000;  // samples the mixer fills at a time

class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xserver_start(2560, 1440, &error)) << error;
    }
    void TearDown() override { xserver_stop(); }
};

const Rect LOGO_RECT{LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H};
const Rect TITLE_RECT{TITLE_PIC_X, TITLE_PIC_Y, PIC_TITLE_W, PIC_TITLE_H};
const Rect PROMPT_RECT{PROMPT_X, PROMPT_Y, 11 * GLYPH_SIZE, GLYPH_SIZE};
const Rect PLAY_AREA{0, 0, DIVIDER_X, GROUND_Y};

bool logo_shown(const Shot& s) {
    return shows_picture(s, LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H, PIC_LOGO) &&
           black_outside(s, {LOGO_RECT});
}

bool title_shown(const Shot& s) {
    // The prompt lies inside the picture, where the picture itself is black.
    const Rect prompt_in_picture{PROMPT_X - TITLE_PIC_X, PROMPT_Y - TITLE_PIC_Y, PROMPT_RECT.w,
                                 PROMPT_RECT.h};
    return shows_picture(s, TITLE_PIC_X, TITLE_PIC_Y, PIC_TITLE_W, PIC_TITLE_H, PIC_TITLE,
                         &prompt_in_picture) &&
           black_outside(s, {TITLE_RECT});
}

bool prompt_shown(const Shot& s) { return shows_text(s, PROMPT_X, PROMPT_Y, "PUSH BUTTON"); }
bool prompt_wiped(const Shot& s) { return shows_fill(s, PROMPT_RECT, 0); }

// The frame of the playfield and the score column as a new game draws them.
bool playfield_shown(const Shot& s) {
    return shows_fill(s, {GROUND_X, GROUND_Y, GROUND_W, GROUND_H}, 255) &&
           shows_fill(s, {DIVIDER_X, 0, DIVIDER_W, SCREEN_H}, 255) &&
           shows_text(s, TITLE_LINE1_X, TITLE_LINE1_Y, "MIZL-") &&
           shows_text(s, TITLE_LINE2_X, TITLE_LINE2_Y, "GROTH") &&
           shows_text(s, LABEL_X, SCORE_LABEL_Y, "SCORE") &&
           shows_text(s, LABEL_X, HISCORE_LABEL_Y, "HISCORE") &&
           shows_text(s, LABEL_X, REST_LABEL_Y, "REST");
}

// The cannon's x on its row, or -1 while it is not there.
int cannon_x(const Shot& s) {
    for (int x = 0; x + SPR_CANNON_W <= DIVIDER_X; ++x) {
        if (shows_picture(s, x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, SPR_CANNON)) return x;
    }
    return -1;
}

// The player's shot anywhere above the ground.
bool shot_in_flight(const Shot& s) {
    for (int y = 0; y + SPR_SHOT_H <= GROUND_Y; ++y) {
        for (int x = 0; x + SPR_SHOT_W <= DIVIDER_X; ++x) {
            if (s.grey(x, y) == SPR_SHOT[0] &&
                shows_picture(s, x, y, SPR_SHOT_W, SPR_SHOT_H, SPR_SHOT)) {
                return true;
            }
        }
    }
    return false;
}

bool block_intact(const Shot& s, int bunker, int col, int y) {
    return shows_picture(s, bunker_block_x(bunker, col), y, SPR_BUNKER_W, SPR_BUNKER_H, SPR_BUNKER);
}

// Nothing has changed in the play area above the bunkers between two shots.
bool field_moved(const Shot& a, const Shot& b) {
    for (int y = PLAY_AREA.y; y < BUNKER_TOP_Y; ++y) {
        const size_t row = static_cast<size_t>(y) * a.w * 3;
        if (std::memcmp(&a.rgb[row], &b.rgb[row], static_cast<size_t>(PLAY_AREA.w) * 3) != 0) {
            return true;
        }
    }
    return false;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        release_keys();
    }
    void TearDown() override {
        release_keys();
        game_cleanup(&run);
    }

    // Keys go to the game once it has painted its window black for the logo and holds the
    // focus.
    void launch(const EnvList& env = {}) {
        const auto black = [](const Shot& s) { return s.w == SCREEN_W && s.grey(0, 0) == 0; };
        std::string error;
        ASSERT_TRUE(game_start_showing(&run, env, MIZL_PROGRAM_NAME, black, START_TIMEOUT_S,
                                       &shot, &error))
            << error;
    }

    void wait_for(const char* what, const std::function<bool(const Shot&)>& seen) {
        const bool saw = wait_for_shot(run.window, STATE_TIMEOUT_S, seen, &shot);
        if (!saw) save_shot(shot, run.dir + "/last_shot.ppm");
        ASSERT_TRUE(saw) << "never saw " << what << " (last screenshot in " << run.dir << ")";
    }

    void reach_title() {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
    }

    // Fire held through the logo and the title until the game's frame is up.
    void reach_game() {
        ASSERT_NO_FATAL_FAILURE(launch());
        key_down("z");
        ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
        key_up("z");
    }

    // Waits until the cannon stands on its row and returns its x.
    int wait_for_cannon() {
        int x = -1;
        wait_for_shot(run.window, STATE_TIMEOUT_S, [&](const Shot& s) { return (x = cannon_x(s)) >= 0; });
        EXPECT_GE(x, 0) << "no cannon";
        return x;
    }

    // The cannon's x from a quick read of its row alone.
    int cannon_now() {
        Shot strip;
        return take_strip(run.window, CANNON_Y, SPR_CANNON_H, &strip) ? cannon_x(strip) : -1;
    }

    // Waits, on whole screenshots, until the cannon keeps its place while the field goes on
    // moving; returns its x.
    int wait_for_cannon_still() {
        int still = -1;
        Shot before;
        take_shot(run.window, &before);
        wait_for("the cannon standing still while the field moves", [&](const Shot& s) {
            const int c = cannon_x(s);
            const bool settled = c >= 0 && c == still && field_moved(before, s);
            still = c;
            before = s;
            return settled;
        });
        return still;
    }

    // Holds an arrow until the cannon has moved `by` pixels from `x` (left when negative);
    // returns where it comes to rest.
    int move_cannon(const char* key, int x, int by) {
        key_down(key);
        EXPECT_TRUE(wait_until(STATE_TIMEOUT_S, [&] {
            const int c = cannon_now();
            return c >= 0 && (by > 0 ? c >= x + by : c <= x + by);
        })) << "the cannon did not move with " << key;
        key_up(key);
        return wait_for_cannon_still();
    }

    // Launches the program and returns the moment its logo is up, early in the logo's first
    // second: the window's name and one row of the logo are read straight from the X server,
    // which takes milliseconds where a whole screenshot takes a large part of that second.
    void launch_to_the_logo() {
        ASSERT_TRUE(game_launch(&run));
        const int row = PIC_LOGO_H / 2;
        const bool up = wait_until(START_TIMEOUT_S, [&] {
            run.window = wait_for_window(run, MIZL_PROGRAM_NAME, 0.1);
            Shot strip;
            return run.window != 0 && take_strip(run.window, LOGO_Y + row, 1, &strip) &&
                   shows_picture(strip, LOGO_X, LOGO_Y + row, PIC_LOGO_W, 1,
                                 PIC_LOGO + row * PIC_LOGO_W);
        });
        ASSERT_TRUE(up) << "never saw the logo";
        focus_window(run.window);
    }

    // Waits, holding fire on the title, until the start sequence runs: the prompt blinks every
    // two frames instead of every thirty.
    void wait_for_start_sequence() {
        int last = -1;
        auto last_change = std::chrono::steady_clock::now() - std::chrono::seconds(10);
        const bool running = wait_until(STATE_TIMEOUT_S, [&] {
            Shot strip;
            if (!take_strip(run.window, PROMPT_Y, GLYPH_SIZE, &strip)) return false;
            const int now_shown = prompt_shown(strip) ? 1 : prompt_wiped(strip) ? 0 : -1;
            if (now_shown < 0 || now_shown == last) return false;
            const auto now = std::chrono::steady_clock::now();
            const bool fast = last >= 0 && now - last_change < std::chrono::milliseconds(200);
            last = now_shown;
            last_change = now;
            return fast;
        });
        ASSERT_TRUE(running) << "the start sequence never began";
    }

    // The x of the cannon's blast on its row, or -1.
    int blast_now() {
        Shot strip;
        if (!take_strip(run.window, CANNON_Y, SPR_CANNON_H, &strip)) return -1;
        for (int x = 0; x + SPR_CANNON_W <= DIVIDER_X; ++x) {
            for (const std::uint8_t* blast : {SPR_CANNON_BLAST_A, SPR_CANNON_BLAST_B}) {
                if (shows_picture(strip, x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, blast)) return x;
            }
        }
        return -1;
    }

    // Bombs falling between the formation and the bunkers: the x of each one's centre and the
    // lowest of its rows seen.
    struct Falling {
        int x, y;
    };
    std::vector<Falling> bombs_in_flight() {
        const int top = formation_row_y(0) + 20;
        const int bottom = BUNKER_TOP_Y;
        Shot strip;
        std::vector<Falling> found;
        if (!take_strip(run.window, top, bottom - top, &strip)) return found;
        for (int x = 0; x < DIVIDER_X; ++x) {
            for (int y = bottom - 1; y >= top; --y) {
                if (strip.grey(x, y) > 0) {
                    found.push_back({x + 1, y});
                    x += 3;
                    break;
                }
            }
        }
        return found;
    }

    // Game frames between two looks at the bombs: a bomb seen both times has fallen 3 rows a
    // frame in between. Without a bomb seen twice nothing is counted.
    static int frames_between(const std::vector<Falling>& before, const std::vector<Falling>& now) {
        int frames = 0;
        for (const Falling& b : now) {
            for (const Falling& a : before) {
                if (a.x == b.x && b.y > a.y) frames = std::max(frames, (b.y - a.y + 1) / 3);
            }
        }
        return frames;
    }

    // Where and when the bombs of a new game without input or shots reach the cannon's row.
    struct Landing {
        int frame, x;
    };
    static std::vector<Landing> bomb_landings(int frames) {
        std::vector<Landing> landings;
        const std::string cmd = std::string(MIZL_BOMB_LANDINGS) + " " + std::to_string(frames);
        FILE* out = popen(cmd.c_str(), "r");
        if (out == nullptr) return landings;
        Landing l{};
        while (std::fscanf(out, "%d %d", &l.frame, &l.x) == 2) landings.push_back(l);
        pclose(out);
        return landings;
    }

    // From the start of a game in which nothing was fired, walks the cannon to where a bomb will
    // come down and stands it there until the bomb finds it: the x of the blast, or -1 when none
    // came in the frames the bomb was due. The first bomb is taken that the cannon can reach
    // with LANDING_SPARE_FRAMES to spare for the harness to see the game begin. The program is
    // held still (SIGSTOP) while the harness looks, and then runs for a few frames at a time,
    // fewer the nearer the cannon is to its place: so it stops where it should however slow the
    // machine or the screenshots. The frames of play are counted on the falling bombs.
    int stand_under_a_bomb() {
        const std::vector<Landing> landings = bomb_landings(LANDING_SEARCH_FRAMES);
        const Landing* due = nullptr;
        for (const Landing& l : landings) {
            const int walk = std::abs(l.x - SPR_CANNON_W / 2 - CANNON_START_X);
            if (due == nullptr && l.frame - walk >= LANDING_SPARE_FRAMES) due = &l;
        }
        EXPECT_NE(due, nullptr) << "no bomb within reach in " << LANDING_SEARCH_FRAMES << " frames";
        if (due == nullptr) return -1;
        // The bomb hits a cannon whose left edge lies 1 to 12 columns left of the bomb's centre.
        const int place = due->x - SPR_CANNON_W / 2;
        const char* held = nullptr;
        const auto hold = [&](const char* key) {
            if (key == held) return;
            if (held != nullptr) key_up(held);
            if (key != nullptr) key_down(key);
            held = key;
        };
        int blast = -1;
        int frames = 0;
        std::vector<Falling> before;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(BOMB_TIMEOUT_S);
        while (frames <= due->frame + 30 && std::chrono::steady_clock::now() < deadline) {
            game_pause(run);
            if ((blast = blast_now()) >= 0) {
                game_resume(run);
                break;
            }
            const std::vector<Falling> falling = bombs_in_flight();
            frames += frames_between(before, falling);
            before = falling;
            // Frames to let the game run, 16 ms each at its pace: one while the cannon blinks
            // unseen, half the way left while it walks, ten while it stands.
            int run_frames = 1;
            const int c = cannon_now();
            if (c >= 0) {
                const int off = std::abs(place - c);
                hold(off <= 2 ? nullptr : place > c ? "Right" : "Left");
                run_frames = off <= 2 ? 10 : std::max(1, (off - 2) / 2);
            }
            game_resume(run);
            std::this_thread::sleep_for(std::chrono::milliseconds(16 * std::min(run_frames, 10)));
        }
        hold(nullptr);
        EXPECT_GE(blast, 0) << "no bomb found the cannon standing at " << place << " for the bomb due at "
                            << due->x << " in frame " << due->frame << " (" << frames
                            << " frames of play seen)";
        return blast;
    }

    // The storm typed while the program is held still, so that all of it lands inside the
    // stretch in which the game reads no input however busy the machine is; SDL meets it at
    // the next poll, as it would after a second of mashing keys.
    void storm_now(bool release_z_first = false) {
        game_pause(run);
        key_storm(STORM_TAPS, release_z_first);
        game_resume(run);
    }

    // With no key held the cannon keeps its place at `x` while the game goes on: a Right stuck
    // down walks it a pixel a frame. It is watched on STILL_LOOKS whole screenshots, each with
    // the field moved since the one before, so that at least a frame has passed between two.
    // (A cannon that has just come back blinks; a look that does not show it counts for none.)
    void expect_cannon_stays_at(int x) {
        int c = -1;
        ASSERT_TRUE(wait_until(STATE_TIMEOUT_S, [&] { return (c = cannon_now()) >= 0; }))
            << "no cannon";
        EXPECT_EQ(c, x);
        Shot before;
        ASSERT_TRUE(take_shot(run.window, &before));
        int looks = 0;
        ASSERT_NO_FATAL_FAILURE(wait_for("the cannon standing while the field moves", [&](const Shot& s) {
            if (!field_moved(before, s)) return false;
            before = s;
            const int now = cannon_x(s);
            if (now < 0) return false;
            if (now != x) return true;
            return ++looks >= STILL_LOOKS;
        }));
        EXPECT_EQ(cannon_x(shot), x) << "the cannon walked with no key held";
    }

    // The whole sound stream so far is silence.
    bool stream_silent() {
        bool exact = true;
        const std::vector<std::uint8_t> stream = decode_stream(read_file(run.audio_path), &exact);
        for (const std::uint8_t v : stream) {
            if (v != 128) return false;
        }
        return !stream.empty();
    }

    // How many samples of the game's sound the stream holds.
    long stream_samples() {
        bool exact = true;
        const std::string bytes = read_file(run.audio_path);
        decode_stream(bytes.substr(0, 4), &exact);
        return decoded_length(static_cast<long>(bytes.size()), exact);
    }

    GameRun run;
    Shot shot;
};

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

TEST_F(EndToEnd, WithoutAVideoDriverItPrintsTheErrorAndExits255) {
    ASSERT_TRUE(game_launch(&run, {{"SDL_VIDEODRIVER", "no-such-driver"}}));
    EXPECT_EQ(game_wait_exit(&run, EXIT_TIMEOUT_S), 255);
    EXPECT_EQ(read_file(run.stdout_path), "SDL initialize error.\n");
}

// A desktop may offer X11 and Wayland at once (XWayland); without SDL_VIDEODRIVER the game
// takes X11 first, as SDL itself would. The Wayland socket here takes connections and never
// answers: SDL2's Wayland driver, tried first, would wait on it for ever, and classic SDL 1.2
// has none to try.
TEST_F(EndToEnd, WithNoDriverNamedX11IsTakenBeforeWayland) {
    FakeCompositor compositor;
    ASSERT_TRUE(compositor_start(&compositor, CompositorState::NEVER_ANSWERS));
    launch({{"SDL_VIDEODRIVER", ""},
            {"XDG_RUNTIME_DIR", compositor.runtime_dir},
            {"WAYLAND_DISPLAY", compositor.display}});
    compositor_stop(&compositor);
}

TEST_F(EndToEnd, OpensItsWindowAtTheProfileSizeOnTheChosenSdl) {
    ASSERT_NO_FATAL_FAILURE(launch());
    int w = 0, h = 0;
    ASSERT_TRUE(window_size(run.window, &w, &h));
    EXPECT_EQ(w, SCREEN_W);
    EXPECT_EQ(h, SCREEN_H);
    ASSERT_TRUE(take_shot(run.window, &shot));
    EXPECT_EQ(shot.w, SCREEN_W);
    EXPECT_EQ(shot.h, SCREEN_H);

    const std::string lib = game_sdl_library(run);
    const char* wanted = std::getenv("MIZL_E2E_SDL_LIBRARY_PATH");
    if (wanted != nullptr && wanted[0] != '\0') {
        EXPECT_EQ(lib.rfind(wanted, 0), 0u) << "loaded " << lib;
    } else {
        EXPECT_NE(lib, "") << "no libSDL mapped";
        EXPECT_EQ(lib.find("sdl12-compat"), std::string::npos) << "loaded " << lib;
    }
}

// ---------------------------------------------------------------------------------------------
// Attract screens
// ---------------------------------------------------------------------------------------------

TEST_F(EndToEnd, LogoAloneInItsPlace) {
    ASSERT_NO_FATAL_FAILURE(launch());
    wait_for("the logo alone on black", logo_shown);
}

TEST_F(EndToEnd, TitlePictureWithTheBlinkingPrompt) {
    ASSERT_NO_FATAL_FAILURE(reach_title());
    wait_for("the prompt", [](const Shot& s) { return title_shown(s) && prompt_shown(s); });
    wait_for("the prompt wiped", [](const Shot& s) { return title_shown(s) && prompt_wiped(s); });
    wait_for("the prompt again", [](const Shot& s) { return title_shown(s) && prompt_shown(s); });
}

TEST_F(EndToEnd, FireStartsTheGameAfterTheStartSequenceWithItsSounds) {
    ASSERT_NO_FATAL_FAILURE(reach_title());
    const long before_fire = file_size(run.audio_path);
    key_down("z");
    // The title stays up through the start sequence before the playfield replaces it.
    wait_for("the playfield", playfield_shown);
    key_up("z");
    // The numbers, the lives and the spare cannons are painted in a second stage.
    ASSERT_NO_FATAL_FAILURE(wait_for("the score column of a new game", [](const Shot& s) {
        return shows_text(s, DIGITS_X, SCORE_Y, "000000") &&
               shows_text(s, DIGITS_X, HISCORE_Y, "000000") &&
               shows_text(s, LIVES_X, LIVES_Y, "2") &&
               shows_picture(s, ICONS_X, ICONS_Y, SPR_CANNON_W, SPR_CANNON_H, SPR_CANNON) &&
               shows_picture(s, ICONS_X + ICON_STEP, ICONS_Y, SPR_CANNON_W, SPR_CANNON_H,
                             SPR_CANNON) &&
               shows_fill(s, {ICONS_X + ICON_STEP * 2, ICONS_Y, SPR_CANNON_W, SPR_CANNON_H}, 0);
    }));

    // The sound stream: silence up to fire, then the start sound, then the game's jingle.
    ASSERT_GT(before_fire, 0) << "the disk driver wrote nothing";
    const auto jingle_len = play_length(SOUND_STORED_SIZE[SND_GAME_START]);
    const auto start_len = play_length(SOUND_STORED_SIZE[SND_START]);
    std::vector<std::uint8_t> stream;
    bool exact = true;
    long start_at = -1, jingle_at = -1;
    wait_for_shot(run.window, STATE_TIMEOUT_S, [&](const Shot&) {
        stream = decode_stream(read_file(run.audio_path), &exact);
        start_at = find_sound(stream, exact, decoded_length(before_fire, exact), SOUND_BLOCKS[SND_START], start_len, 0.99);
        if (start_at >= 0) {
            jingle_at = find_sound(stream, exact, start_at + start_len,
                                   SOUND_BLOCKS[SND_GAME_START], jingle_len, 0.5);
        }
        return jingle_at >= 0;
    });
    const long silent = decoded_length(before_fire, exact);
    for (long i = 0; i < silent; ++i) {
        ASSERT_EQ(stream[i], 128) << "sound at sample " << i << " before fire";
    }
    EXPECT_GE(start_at, silent) << "no start sound after fire";
    EXPECT_GT(jingle_at, start_at) << "no game-start jingle after the start sound";
}

// ---------------------------------------------------------------------------------------------
// A game
// ---------------------------------------------------------------------------------------------

TEST_F(EndToEnd, TheCannonMovesWithTheArrows) {
    ASSERT_NO_FATAL_FAILURE(reach_game());
    const int start = wait_for_cannon();
    const int right = move_cannon("Right", start, 40);
    EXPECT_GE(right, start + 40);
    const int left = move_cannon("Left", right, -20);
    EXPECT_LE(left, right - 20);
    EXPECT_GE(left, 0);
}

TEST_F(EndToEnd, AShotBreaksTheBunkerBlockAboveTheCannon) {
    ASSERT_NO_FATAL_FAILURE(reach_game());
    int x = wait_for_cannon();
    // Walk right until the shot's column, the cannon's centre, lies in a bunker's middle blocks.
    const int centre_offset = SPR_CANNON_W / 2;
    int bunker = -1, col = -1;
    for (int b = 0; b < BUNKER_COUNT && bunker < 0; ++b) {
        const int target = bunker_block_x(b, 2) + 1 - centre_offset;
        if (target <= x) continue;
        x = move_cannon("Right", x, target - x);
        ASSERT_FALSE(HasFailure());
        const int in_bunker = x + centre_offset - bunker_block_x(b, 0);
        if (in_bunker >= 0 && in_bunker < 6 * SPR_BUNKER_W) {
            bunker = b;
            col = in_bunker / SPR_BUNKER_W;
        }
    }
    ASSERT_GE(bunker, 0) << "never stood under a bunker";
    // Fire held from the title fired the first game's opening shot; one shot flies at a time.
    ASSERT_NO_FATAL_FAILURE(
        wait_for("no shot in flight", [](const Shot& s) { return !shot_in_flight(s); }));
    ASSERT_TRUE(block_intact(shot, bunker, col, BUNKER_BOTTOM_Y));
    key_down("z");
    wait_for("the block broken",
             [&](const Shot& s) { return !block_intact(s, bunker, col, BUNKER_BOTTOM_Y); });
    key_up("z");
}

TEST_F(EndToEnd, AKeyReleasedAfterABurstOfMouseMotionStillLetsGo) {
    ASSERT_NO_FATAL_FAILURE(reach_game());
    const int start = wait_for_cannon();
    key_down("Right");
    wait_for("the cannon moving", [&](const Shot& s) { return cannon_x(s) > start; });
    // The program sleeps while the motion and then the key's release pile up in its
    // connection; all of them reach SDL in the one poll after it wakes.
    game_pause(run);
    const int paused_at = cannon_now();
    mouse_burst(run.window, 1000, {10, 10, DIVIDER_X - 20, GROUND_Y - 20});
    key_up("Right");
    game_resume(run);
    const int stopped_at = wait_for_cannon_still();
    // A lost release would walk the cannon on to the right edge of the field, thousands of
    // pixels away. The cannon may take a few steps after waking before the X server has
    // handed over the burst and the release, and more on a busy machine (the screenshot at
    // the pause may also lag behind the frames already sent): four seconds of steps is the
    // allowance.
    EXPECT_GE(stopped_at, paused_at);
    EXPECT_LT(stopped_at, paused_at + 250);
    EXPECT_LT(stopped_at, CANNON_MAX_X - 500);
}

// ---------------------------------------------------------------------------------------------
// A storm of keys while the game reads none
// ---------------------------------------------------------------------------------------------

TEST_F(EndToEnd, AKeyStormInTheLogosFirstSecondLeavesNoKeyHeld) {
    ASSERT_NO_FATAL_FAILURE(launch_to_the_logo());
    storm_now();
    ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
    // Fire held would be taken on the title's 31st frame, with the start sound, and start a
    // game 90 frames later. Without it the prompt comes up on frame 61, is wiped on 91, comes
    // up again on 121 and is wiped on 151, when that game would long be under way.
    for (const bool up : {true, false, true, false}) {
        ASSERT_NO_FATAL_FAILURE(wait_for(up ? "the title's prompt" : "the title's prompt wiped",
                                         [&](const Shot& s) {
                                             return title_shown(s) && (up ? prompt_shown(s) : prompt_wiped(s));
                                         }));
    }
    // The start sequence blinks faster and could show those four, but its start sound would
    // be in the stream by the time two more blocks of sound have been written.
    const long heard = stream_samples();
    ASSERT_TRUE(wait_until(STATE_TIMEOUT_S, [&] { return stream_samples() >= heard + 2 * AUDIO_BLOCK; }))
        << "the sound stream stopped";
    EXPECT_TRUE(stream_silent()) << "sound on the title: it took fire by itself";
    ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
    key_down("z");
    ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
    key_up("z");
    expect_cannon_stays_at(CANNON_START_X);
}

TEST_F(EndToEnd, AKeyStormInTheTitlesStartSequenceLeavesNoKeyHeld) {
    ASSERT_NO_FATAL_FAILURE(reach_title());
    key_down("z");
    ASSERT_NO_FATAL_FAILURE(wait_for_start_sequence());
    storm_now(true);
    ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
    expect_cannon_stays_at(CANNON_START_X);
}

TEST_F(EndToEnd, AKeyStormWhileTheCannonExplodesLeavesNoKeyHeld) {
    // Fire let go in the title's start sequence: the game begins without its opening shot,
    // exactly as the landings were worked out.
    ASSERT_NO_FATAL_FAILURE(reach_title());
    key_down("z");
    ASSERT_NO_FATAL_FAILURE(wait_for_start_sequence());
    key_up("z");
    ASSERT_TRUE(wait_until(STATE_TIMEOUT_S, [&] {
        Shot strip;
        return take_strip(run.window, GROUND_Y, GROUND_H, &strip) &&
               shows_fill(strip, {GROUND_X, GROUND_Y, GROUND_W, GROUND_H}, 255);
    })) << "never saw the ground of a game";
    const int blast_x = stand_under_a_bomb();
    ASSERT_GE(blast_x, 0);
    storm_now();
    // The explosion's 90 frames, then the cannon comes back where it blew up.
    ASSERT_TRUE(wait_until(STATE_TIMEOUT_S, [&] { return blast_now() < 0; }));
    expect_cannon_stays_at(blast_x);
}

// ---------------------------------------------------------------------------------------------
// A desktop that fails the program
// ---------------------------------------------------------------------------------------------

// The X server dies under the running program (a crash, a logout): Xlib ends the process with
// exit(1) at its next request, and nothing may hold it up after that. A program that went on
// spinning on the dead connection would burn the processor until it was killed; one that ends
// at once uses a few frames' worth of it.
TEST_F(EndToEnd, LosingTheXServerEndsTheProgramAtOnceWithANonZeroStatus) {
    struct OwnServer {
        PrivateX x;
        ~OwnServer() { private_xserver_kill(&x); }
    } server;
    ASSERT_TRUE(private_xserver_start(2560, 1440, &server.x));
    ASSERT_TRUE(game_launch(&run, {{"DISPLAY", server.x.display}}));
    const int row = PIC_LOGO_H / 2;
    ASSERT_TRUE(wait_until(START_TIMEOUT_S, [&] {
        Shot strip;
        return take_strip_on(server.x.display, run.pid, LOGO_Y + row, 1, &strip) &&
               shows_picture(strip, LOGO_X, LOGO_Y + row, PIC_LOGO_W, 1, PIC_LOGO + row * PIC_LOGO_W);
    })) << "never saw the logo";
    const double cpu_before = game_cpu_s(run);
    private_xserver_kill(&server.x);
    const int status = game_wait_exit(&run, EXIT_TIMEOUT_S);
    EXPECT_NE(status, -1) << "still running " << EXIT_TIMEOUT_S << " s after the X server went";
    EXPECT_NE(status, -2) << "ended by signal " << run.signal;
    EXPECT_GT(status, 0);
    const double cpu_after = run.cpu_s - cpu_before;
    std::printf("%.3f s of processor time after the X server went\n", cpu_after);
    EXPECT_LT(cpu_after, LOST_DISPLAY_CPU_S) << "the program worked on after the X server went";
}

TEST_F(EndToEnd, WithASoundDriverThatIsMissingItPlaysSilent) {
    ASSERT_NO_FATAL_FAILURE(launch({{"SDL_AUDIODRIVER", "nosuchdriver"}}));
    ASSERT_NO_FATAL_FAILURE(wait_for("the logo", logo_shown));
    ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
    key_tap("Escape");
    EXPECT_EQ(game_wait_exit(&run, EXIT_TIMEOUT_S), 0);
    EXPECT_EQ(read_file(run.stdout_path), "");
}

// ---------------------------------------------------------------------------------------------
// Quitting
// ---------------------------------------------------------------------------------------------

enum Screen { ON_LOGO, ON_TITLE, IN_GAME };
enum Request { ESCAPE, Q_KEY, WINDOW_CLOSE };

struct QuitCase {
    Screen screen;
    Request request;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    static const char* screens[] = {"logo", "title", "game"};
    static const char* requests[] = {"Escape", "Q", "window close"};
    *os << requests[c.request] << " on the " << screens[c.screen];
}

class Quit : public EndToEnd, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, EndsTheProgramWithStatusZero) {
    const QuitCase& c = GetParam();
    if (c.screen == ON_LOGO) {
        ASSERT_NO_FATAL_FAILURE(launch());
        wait_for("the logo", logo_shown);
    } else if (c.screen == ON_TITLE) {
        ASSERT_NO_FATAL_FAILURE(reach_title());
    } else {
        ASSERT_NO_FATAL_FAILURE(reach_game());
        wait_for_cannon();
    }
    if (c.request == ESCAPE) key_tap("Escape");
    if (c.request == Q_KEY) key_tap("q");
    if (c.request == WINDOW_CLOSE) {
        ASSERT_TRUE(send_window_close(run.window));
    }
    EXPECT_EQ(game_wait_exit(&run, EXIT_TIMEOUT_S), 0);
}

std::string quit_name(const ::testing::TestParamInfo<QuitCase>& info) {
    static const char* screens[] = {"Logo", "Title", "Game"};
    static const char* requests[] = {"Escape", "Q", "WindowClose"};
    return std::string(requests[info.param.request]) + "On" + screens[info.param.screen];
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Quit,
                         ::testing::Values(QuitCase{ON_LOGO, ESCAPE}, QuitCase{ON_LOGO, Q_KEY},
                                           QuitCase{ON_LOGO, WINDOW_CLOSE},
                                           QuitCase{ON_TITLE, ESCAPE}, QuitCase{ON_TITLE, Q_KEY},
                                           QuitCase{ON_TITLE, WINDOW_CLOSE},
                                           QuitCase{IN_GAME, ESCAPE}, QuitCase{IN_GAME, Q_KEY},
                                           QuitCase{IN_GAME, WINDOW_CLOSE}),
                         quit_name);

// ---------------------------------------------------------------------------------------------
// A lost Wayland compositor
// ---------------------------------------------------------------------------------------------

// The program on Wayland (sdl12-compat), in weston nested in the X server, and the compositor
// killed under it where the game reads no input (the title before it takes fire, the start
// sequence, the cannon's explosion) and in play. The program is held still (SIGSTOP) from the
// moment it shows the stretch until the compositor has gone, so the loss falls inside the
// stretch however slow the machine; then it must end with status 1 within a few seconds and
// without spinning on the dead connection.
enum Stretch { TITLE_BEFORE_FIRE, START_SEQUENCE, CANNON_EXPLOSION, PLAY };

struct LossCase {
    Stretch stretch;
    int signal;
};

class LostCompositor : public EndToEnd, public ::testing::WithParamInterface<LossCase> {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        const char* lib = std::getenv("MIZL_E2E_SDL_LIBRARY_PATH");
        if (lib == nullptr || lib[0] == '\0') GTEST_SKIP() << "Wayland is had on sdl12-compat only";
        ASSERT_TRUE(weston_start(2560, 1440, &weston)) << "weston did not start";
        // weston draws its pointer into the output: at the top left it stays off the game's
        // window and left of the window's lower right corner, by which the window is found.
        mouse_to(weston.window, 1, 1);
    }
    void TearDown() override {
        EndToEnd::TearDown();
        weston_kill(&weston, SIGKILL);
        show_game_at(0, 0, 0, 0, 0);
    }

    // The game's window in weston's output: the logo screen's black on weston's blue, whose
    // lower right corner is the window's (the decorations lie above it).
    static bool game_place(const Shot& s, int* x, int* y) {
        int right = -1, bottom = -1;
        for (int py = 0; py < s.h; ++py) {
            for (int px = 0; px < s.w; ++px) {
                if (s.grey(px, py) == 0) {
                    right = std::max(right, px);
                    bottom = std::max(bottom, py);
                }
            }
        }
        *x = right + 1 - SCREEN_W;
        *y = bottom + 1 - SCREEN_H;
        return *x >= 0 && *y >= 0 &&
               shows_picture(s, *x + LOGO_X, *y + LOGO_Y, PIC_LOGO_W, PIC_LOGO_H, PIC_LOGO);
    }

    // Starts the program on weston alone; from the logo on, run.window is weston's output
    // with the game's picture found in it.
    void launch_on_weston() {
        ASSERT_TRUE(game_launch(&run, {{"SDL_VIDEODRIVER", ""},
                                       {"DISPLAY", ""},
                                       {"XDG_RUNTIME_DIR", weston.runtime_dir},
                                       {"WAYLAND_DISPLAY", weston.socket}}));
        int x = -1, y = -1;
        const bool found = wait_for_shot(
            weston.window, START_TIMEOUT_S, [&](const Shot& s) { return game_place(s, &x, &y); },
            &shot);
        if (!found) save_shot(shot, run.dir + "/last_shot.ppm");
        ASSERT_TRUE(found) << "never saw the logo in weston's output (last screenshot in "
                           << run.dir << ")";
        ASSERT_NE(game_sdl_library(run).find("sdl12-compat"), std::string::npos);
        show_game_at(weston.window, x, y, SCREEN_W, SCREEN_H);
        run.window = weston.window;
        focus_window(run.window);
        // sdl12-compat may replace its first window while it sets the video mode, and weston
        // need not hand the keyboard on to the second: a click gives it to the game's window
        // (which reads no pointer), and the pointer goes back to the top left.
        mouse_to(weston.window, x + SCREEN_W / 2, y + SCREEN_H / 2);
        xdo("click 1");
        mouse_to(weston.window, 1, 1);
    }

    // Lets the program run a frame or two at a time until `seen` holds, and leaves it held still.
    void hold_still_on(const char* what, const std::function<bool(const Shot&)>& seen) {
        const bool saw = wait_until(STATE_TIMEOUT_S, [&] {
            game_pause(run);
            if (take_shot(run.window, &shot) && seen(shot)) return true;
            game_resume(run);
            return false;
        });
        if (!saw) save_shot(shot, run.dir + "/last_shot.ppm");
        ASSERT_TRUE(saw) << "never saw " << what << " (last screenshot in " << run.dir << ")";
    }

    // Kills the compositor under the program held still, lets the program go on and judges how
    // it ends.
    void lose_the_compositor(int signal) {
        weston_kill(&weston, signal);
        const double cpu_before = game_cpu_s(run);
        game_resume(run);
        const int status = game_wait_exit(&run, LOST_COMPOSITOR_EXIT_S);
        const double cpu_after = (status == -1 ? game_cpu_s(run) : run.cpu_s) - cpu_before;
        EXPECT_NE(status, -1) << "still running " << LOST_COMPOSITOR_EXIT_S
                              << " s after the compositor went, " << cpu_after
                              << " s of processor time used since";
        EXPECT_NE(status, -2) << "ended by signal " << run.signal;
        EXPECT_EQ(status, 1);
        std::printf("%.3f s of processor time after the compositor went\n", cpu_after);
        EXPECT_LT(cpu_after, LOST_DISPLAY_CPU_S)
            << "the program worked on after the compositor went";
    }

    Weston weston;
};

TEST_P(LostCompositor, EndsTheProgramWithStatusOne) {
    ASSERT_NO_FATAL_FAILURE(launch_on_weston());
    switch (GetParam().stretch) {
    case TITLE_BEFORE_FIRE:
        // Caught in its first frames: it reads fire from its 31st on.
        ASSERT_NO_FATAL_FAILURE(hold_still_on("the title", title_shown));
        break;
    case START_SEQUENCE:
        ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
        key_down("z");
        ASSERT_NO_FATAL_FAILURE(wait_for_start_sequence());
        game_pause(run);
        ASSERT_TRUE(take_shot(run.window, &shot));
        ASSERT_TRUE(prompt_shown(shot) || prompt_wiped(shot)) << "the start sequence was over";
        break;
    case CANNON_EXPLOSION:
        // A game without its opening shot, as the bombs' landings were worked out.
        ASSERT_NO_FATAL_FAILURE(wait_for("the title", title_shown));
        key_down("z");
        ASSERT_NO_FATAL_FAILURE(wait_for_start_sequence());
        key_up("z");
        ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
        ASSERT_GE(stand_under_a_bomb(), 0);
        game_pause(run);
        ASSERT_GE(blast_now(), 0) << "the explosion was over";
        break;
    case PLAY:
        key_down("z");
        ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
        key_up("z");
        wait_for_cannon();
        game_pause(run);
        break;
    }
    lose_the_compositor(GetParam().signal);
}

std::string loss_name(const ::testing::TestParamInfo<LossCase>& info) {
    static const char* stretches[] = {"TitleBeforeFire", "StartSequence", "CannonExplosion",
                                      "Play"};
    return std::string(stretches[info.param.stretch]) +
           (info.param.signal == SIGKILL ? "Sigkill" : "Sigterm");
}

INSTANTIATE_TEST_SUITE_P(
    EveryStretch, LostCompositor,
    ::testing::Values(LossCase{TITLE_BEFORE_FIRE, SIGTERM}, LossCase{TITLE_BEFORE_FIRE, SIGKILL},
                      LossCase{START_SEQUENCE, SIGTERM}, LossCase{START_SEQUENCE, SIGKILL},
                      LossCase{CANNON_EXPLOSION, SIGTERM}, LossCase{CANNON_EXPLOSION, SIGKILL},
                      LossCase{PLAY, SIGTERM}, LossCase{PLAY, SIGKILL}),
    loss_name);

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XServer);
    return RUN_ALL_TESTS();
}
