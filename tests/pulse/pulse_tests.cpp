// The real program heard through a real sound server: a private PulseAudio (or PipeWire) with a
// null sink, whose monitor is recorded from before the program starts. The game runs in a
// private X server and is played with real keys; the recording must be silent through the
// logo and the title, bring the start sound right after fire and the game's jingle when the
// game begins, and the program must end cleanly on Escape with the server still holding it.
//
// Each run picks its server and SDL library from the environment:
//   MIZL_SOUND_SERVER        pulseaudio (default) or pipewire
//   MIZL_SDL_LIBRARY_PATH    empty: Debian's classic SDL 1.2 (driver "pulse"); else the folder
//                            of sdl12-compat, whose SDL2 names the driver "pulseaudio"
//   MIZL_PULSE_KEEP=1        keeps the server's folder with its logs and the recording
#include <gtest/gtest.h>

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
constexpr long START_LATE_MAX = RATE * 3 / 2;
// The start sequence lasts 90 frames, 1.44 s at the game's pace, and each sound begins on a
// 250 ms block: a quarter of a second either way, and room for a busy machine's slower frames.
constexpr long JINGLE_AFTER_MIN = RATE * 1;
constexpr long JINGLE_AFTER_MAX = RATE * 5 / 2;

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
        Environment env = server.env;
        env.push_back({"SDL_VIDEODRIVER", "x11"});
        env.push_back({"SDL_AUDIODRIVER", lib.empty() ? "pulse" : "pulseaudio"});
        env.push_back({"LD_LIBRARY_PATH", lib});
        run.pid = spawn_with({MIZL_PROGRAM}, env, server.dir + "/game.log");
        ASSERT_GT(run.pid, 0);
        // sdl12-compat may map a first window and replace it while it sets the video mode: the
        // window is looked up again until the one that stays shows the logo.
        bool saw = false;
        for (int second = 0; !saw && second < START_TIMEOUT_S; ++second) {
            run.window = wait_for_window(run, MIZL_PROGRAM_NAME, START_TIMEOUT_S);
            ASSERT_NE(run.window, 0u) << "no window: " << tail_of(server.dir + "/game.log");
            saw = wait_for_shot(run.window, 1.0, logo_shown, &shot);
        }
        ASSERT_TRUE(saw) << "never saw the logo";
        focus_window(run.window);
        mouse_to(run.window, 40, 40);
    }

    void wait_for(const char* what, const std::function<bool(const Shot&)>& seen) {
        const bool saw = wait_for_shot(run.window, STATE_TIMEOUT_S, seen, &shot);
        if (!saw) save_shot(shot, server.dir + "/last_shot.ppm");
        ASSERT_TRUE(saw) << "never saw " << what << " (last screenshot in " << server.dir << ")";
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
    key_down("z");
    ASSERT_NO_FATAL_FAILURE(wait_for("the playfield", playfield_shown));
    key_up("z");

    const auto start_len = play_length(SOUND_STORED_SIZE[SND_START]);
    const auto jingle_len = play_length(SOUND_STORED_SIZE[SND_GAME_START]);
    std::vector<std::uint8_t> heard;
    long start_at = -1, jingle_at = -1;
    wait_until(STATE_TIMEOUT_S, [&] {
        heard = recording_now(server);
        start_at = find_sound(heard, false, fire_at, SOUND_BLOCKS[SND_START], start_len, 0);
        jingle_at = start_at < 0 ? -1
                                 : find_sound(heard, false, start_at + start_len,
                                              SOUND_BLOCKS[SND_GAME_START], jingle_len, 0);
        return jingle_at >= 0;
    });

    // Everything before fire, the logo and the title, is silence: 128 in unsigned bytes.
    ASSERT_GT(fire_at, RATE / 2) << "the recording is too short to hold the logo";
    long sound_before_fire = -1;
    for (long i = 0; i < fire_at && sound_before_fire < 0; ++i) {
        if (heard[i] != 128) sound_before_fire = i;
    }
    EXPECT_EQ(sound_before_fire, -1) << "sound at " << seconds(sound_before_fire)
                                     << " of the recording, before fire at " << seconds(fire_at);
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
    EXPECT_EQ(status, 0) << tail_of(server.dir + "/game.log");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XServer);
    return RUN_ALL_TESTS();
}
