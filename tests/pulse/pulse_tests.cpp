// The real program heard through a real sound server: a private PulseAudio (or PipeWire) with a
// null sink, whose monitor is recorded from before the program starts. The game runs in a
// private X server and is played with real keys; the recording must be silent through the
// logo and the title, bring the start sound right after fire and the game's jingle when the
// game begins, and the program must end cleanly on Escape with the server still holding it.
// PipeWire runs with pipewire-pulse and WirePlumber, where installed; parecord records the
// sink's monitor. The start sound must come within 3 s of fire (0.35 to 0.66 s seen) and the
// jingle 1.1 to 8 s after it (1.25 to 1.75 s seen on an idle machine); why the bounds are loose
// is said beside them.
//
// Each run picks its server and SDL library from the environment:
//   MIZL_SOUND_SERVER        pulseaudio (default) or pipewire
//   MIZL_SDL_LIBRARY_PATH    empty: Debian's classic SDL 1.2 (driver "pulse"); else the folder
//                            of sdl12-compat, whose SDL2 names the driver "pulseaudio"
//   MIZL_PULSE_KEEP=1        keeps the server's folder with its logs and the recording
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "harness.hpp"
#include "sound/sound_catalog.hpp"
#include "sound_server.hpp"

namespace {

constexpr double START_TIMEOUT_S = 60;
constexpr double STATE_TIMEOUT_S = 60;
constexpr double EXIT_TIMEOUT_S = 30;
constexpr long RATE = 8000;

// The start sound begins with the frame after fire is seen, is mixed at the next audio block
// and handed over one block (250 ms) later; the server adds its own latency on top.
// The upper bounds only catch a sound that is missing its moment by seconds: with the whole
// test suite running beside it, the game's frames and the server's scheduling both stretch
// (a jingle 4.5 s after the start sound was seen on a loaded machine, 1.5 s on an idle one).
constexpr long START_LATE_MAX = RATE * 3;
// The start sequence lasts 90 frames, 1.44 s at the game's pace (frames are never shorter
// than 16 ms), and each sound begins on a 250 ms block: at least 1.19 s. A busy machine's
// slower frames stretch it, so the bound above is loose.
constexpr long JINGLE_AFTER_MIN = RATE * 11 / 10;
constexpr long JINGLE_AFTER_MAX = RATE * 8;

bool env_is(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strcmp(v, value) == 0;
}

std::string sdl_library_path() {
    const char* v = std::getenv("MIZL_SDL_LIBRARY_PATH");
    return v != nullptr ? v : "";
}

class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xserver_start(2560, 1440, &error)) << error;
    }
    void TearDown() override { xserver_stop(); }
};

bool logo_shown(const Shot& s) {
    return shows_picture(s, LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H, PIC_LOGO);
}

bool prompt_shown(const Shot& s) { return shows_text(s, PROMPT_X, PROMPT_Y, "PUSH BUTTON"); }

bool playfield_shown(const Shot& s) {
    return shows_fill(s, {GROUND_X, GROUND_Y, GROUND_W, GROUND_H}, 255) &&
           shows_fill(s, {DIVIDER_X, 0, DIVIDER_W, SCREEN_H}, 255) &&
           shows_text(s, LABEL_X, SCORE_LABEL_Y, "SCORE");
}

std::string seconds(long samples) { return std::to_string(samples / double(RATE)) + " s"; }

// The first offset at or after `from` where the sound runs through what was heard, or -1.
// The server resamples twice on the way (to its sink's rate and back to 8000 for the
// recorder), which dulls the jingle's sharp edges: it follows the original with a
// correlation of about 0.8, the start sound's smoother tone with 0.95. So a stretch of 160
// samples of the sound must match closely (0.85) where the sound is loud, and the whole sound
// must follow with 0.7; march notes and shots that sound on other voices meanwhile lower that
// a little.
long find_heard(const std::vector<std::uint8_t>& heard, long from, const std::uint8_t* samples,
                int count) {
    constexpr int ANCHOR = 160;
    const long size = static_cast<long>(heard.size());
    long best = -1;
    for (int k = 0; k + ANCHOR <= count; k += 256) {
        int loud = 0;
        for (int i = 0; i < ANCHOR; ++i) loud += samples[k + i] != 128;
        if (loud <= ANCHOR / 2) continue;
        for (long at = from + k; at + ANCHOR <= size; ++at) {
            const long start = at - k;
            if ((best >= 0 && start >= best) || start + count > size) break;
            if (correlation(&heard[at], samples + k, ANCHOR) > 0.85 &&
                correlation(&heard[start], samples, count) > 0.7) {
                best = start;
                break;
            }
        }
    }
    return best;
}

class ThroughASoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        release_keys();
        std::string error;
        const ServerKind kind = env_is("MIZL_SOUND_SERVER", "pipewire") ? ServerKind::PIPEWIRE
                                                                         : ServerKind::PULSEAUDIO;
        ASSERT_TRUE(server_start(&server, kind, &error)) << error;
        ASSERT_TRUE(recorder_start(&server, &error)) << error;
    }

    void TearDown() override {
        release_keys();
        game_cleanup(&run);
        const bool keep = HasFailure() || std::getenv("MIZL_PULSE_KEEP") != nullptr;
        if (keep) std::printf("server folder kept: %s\n", server.dir.c_str());
        server_stop(&server, keep);
    }

    void launch() {
        const std::string lib = sdl_library_path();
        EnvList env = server.env;
        env.push_back({"SDL_AUDIODRIVER", lib.empty() ? "pulse" : "pulseaudio"});
        env.push_back({"LD_LIBRARY_PATH", lib});
        std::string error;
        ASSERT_TRUE(game_start_showing(&run, env, MIZL_PROGRAM_NAME, logo_shown, START_TIMEOUT_S,
                                       &shot, &error))
            << error;
    }

    void wait_for(const char* what, const std::function<bool(const Shot&)>& seen) {
        const bool saw = wait_for_shot(run.window, STATE_TIMEOUT_S, seen, &shot);
        if (!saw) save_shot(shot, run.dir + "/last_shot.ppm");
        ASSERT_TRUE(saw) << "never saw " << what << " (last screenshot in " << run.dir << ")";
    }

    SoundServer server;
    GameRun run;
    Shot shot;
};

TEST_F(ThroughASoundServer, SilentLogoThenTheStartSoundAndTheJingleOnTimeAndACleanQuit) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string lib = game_sdl_library(run);
    if (sdl_library_path().empty()) {
        EXPECT_EQ(lib.find("sdl12-compat"), std::string::npos) << "loaded " << lib;
    } else {
        EXPECT_EQ(lib.rfind(sdl_library_path(), 0), 0u) << "loaded " << lib;
    }

    // The logo is up; the title's prompt shows once the title reads the fire button.
    ASSERT_NO_FATAL_FAILURE(wait_for("the title's prompt", prompt_shown));
    const long fire_at = recording_length(server);
    const auto start_len = play_length(SOUND_STORED_SIZE[SND_START]);
    const auto jingle_len = play_length(SOUND_STORED_SIZE[SND_GAME_START]);
    std::vector<std::uint8_t> heard;
    long start_at = -1, jingle_at = -1;
    // Fire is held until the start sound is heard, and let go before the game begins: a held
    // button would fire the game's first shots, and a shot that hits an alien cuts the jingle
    // off (both sounds play on the same voice).
    key_down("z");
    wait_until(STATE_TIMEOUT_S, [&] {
        heard = recording_now(server);
        start_at = find_heard(heard, fire_at, SOUND_BLOCKS[SND_START], start_len);
        return start_at >= 0;
    });
    key_up("z");
    ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
    wait_until(STATE_TIMEOUT_S, [&] {
        heard = recording_now(server);
        jingle_at = start_at < 0 ? -1
                                 : find_heard(heard, start_at + start_len,
                                              SOUND_BLOCKS[SND_GAME_START], jingle_len);
        return jingle_at >= 0;
    });

    // Everything before fire, the logo and the title, is silence: 128 in unsigned bytes.
    // PipeWire's PulseAudio service (0.3.65) pads a stream of unsigned bytes, as classic SDL
    // 1.2 sends the game's, with zero bytes where it runs short, which is full scale below
    // silence rather than silence: one click of at most 50 ms around the stream's start is
    // the server's, not the game's, and is let through there alone.
    ASSERT_GT(fire_at, RATE / 2) << "the recording is too short to hold the logo";
    const bool padded_with_zeros = env_is("MIZL_SOUND_SERVER", "pipewire") && sdl_library_path().empty();
    long sound_before_fire = -1, click_from = -1, click_to = -1;
    for (long i = 0; i < fire_at && sound_before_fire < 0; ++i) {
        if (heard[i] == 128) continue;
        if (padded_with_zeros && (click_from < 0 || i - click_to < 8)) {
            if (click_from < 0) click_from = i;
            click_to = i;
            if (click_to - click_from < RATE / 20) continue;
        }
        sound_before_fire = i;
    }
    EXPECT_EQ(sound_before_fire, -1) << "sound at " << seconds(sound_before_fire)
                                     << " of the recording, before fire at " << seconds(fire_at);
    if (click_from >= 0) {
        std::printf("the server's click at %s, %ld samples\n", seconds(click_from).c_str(),
                    click_to - click_from + 1);
    }
    ASSERT_GE(start_at, fire_at) << "no start sound after fire at " << seconds(fire_at);
    EXPECT_LE(start_at - fire_at, START_LATE_MAX)
        << "the start sound came " << seconds(start_at - fire_at) << " after fire";
    ASSERT_GT(jingle_at, start_at) << "no game-start jingle after the start sound";
    EXPECT_GE(jingle_at - start_at, JINGLE_AFTER_MIN)
        << "the jingle came " << seconds(jingle_at - start_at) << " after the start sound";
    EXPECT_LE(jingle_at - start_at, JINGLE_AFTER_MAX)
        << "the jingle came " << seconds(jingle_at - start_at) << " after the start sound";
    std::printf("fire at %s; start sound %s later; jingle %s after the start sound\n",
                seconds(fire_at).c_str(), seconds(start_at - fire_at).c_str(),
                seconds(jingle_at - start_at).c_str());

    // Escape during the game: the program leaves the server with status 0.
    int status = -1;
    wait_until(EXIT_TIMEOUT_S, [&] {
        key_tap("Escape");
        status = game_wait_exit(&run, 0.5);
        return status != -1;
    });
    EXPECT_EQ(status, 0) << tail_of(run.stderr_path);
}

// The ways a player ends the program: Escape, and the window's close box, which the window
// manager sends as WM_DELETE_WINDOW and SDL turns into the same quit as SIGTERM.
struct QuitWay {
    const char* name;
    void (*ask)(const GameRun& run);
};

void press_escape(const GameRun&) { key_tap("Escape"); }
void click_close_box(const GameRun& run) { send_window_close(run.window); }

const QuitWay QUIT_WAYS[] = {{"Escape", press_escape}, {"CloseBox", click_close_box}};

void PrintTo(const QuitWay& way, std::ostream* os) { *os << way.name; }

class HungServer : public ThroughASoundServer, public ::testing::WithParamInterface<QuitWay> {};

// A sound server that stops answering in the middle of a run, as a wedged Bluetooth sink or a
// hung pipewire-pulse does, leaves SDL's audio thread waiting in its driver for ever. The game
// plays on; asked to quit, it ends with status 0 all the same instead of waiting for that
// thread. The time-out is only for a program that hangs: it ends a second and a half after
// the quit at worst.
TEST_P(HungServer, TheProgramStillQuitsWithStatus0) {
    ASSERT_NO_FATAL_FAILURE(launch());
    server_freeze(server);
    // The logo goes on to the title while the sound hangs.
    ASSERT_NO_FATAL_FAILURE(wait_for("the title's prompt", prompt_shown));
    int status = -1;
    wait_until(EXIT_TIMEOUT_S, [&] {
        GetParam().ask(run);
        status = game_wait_exit(&run, 0.5);
        return status != -1;
    });
    EXPECT_EQ(status, 0) << "the program did not end with status 0 (-1: it still runs): "
                         << tail_of(run.stderr_path);
}

INSTANTIATE_TEST_SUITE_P(SoundServer, HungServer, ::testing::ValuesIn(QUIT_WAYS),
                         [](const ::testing::TestParamInfo<QuitWay>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XServer);
    return RUN_ALL_TESTS();
}
