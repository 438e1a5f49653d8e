// The attract screens: what each set-up paints, the title's prompt and start sequence frame by
// frame, and the sounds of the title and game-over screens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "input/input.hpp"
#include "shell/screens.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/test_support.hpp"
#include "support/window_text.hpp"

namespace {

// Drives the logo, title and game-over screens and checks what reaches the window, the draw queue,
// the timers and the mixer's voices. The set-ups paint at once, so their tests compare the window
// itself, while run_title judges title frames by emptying the queue after each one. It presses and
// releases fire at chosen frames and records one PromptChange a frame, which the blink and
// start-sequence tests then read. Input, voices, timers and queue are globals shared between
// tests, so the fixture releases the input and stops the voices before each one.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        release_all_input();
        sound_catalog_bind();
        // A sound still running from an earlier test could make voice_plays report a start that
        // this test never caused.
        for (int v = 0; v < VOICE_COUNT; ++v) stop_sound(v);
    }
    void TearDown() override {
        release_all_input();
        present_enabled = 0;
    }
};

// Both halves are needed: the sample pointer tells which sound the voice holds, and remaining
// tells whether it still runs. A voice with 0 remaining does not count, whatever its pointer says.
bool voice_plays(int voice, SoundId id) {
    return channels[voice].data == sound_table[id].samples && channels[voice].remaining > 0;
}

// ---------------------------------------------------------------------------------------------
// Set-ups
// ---------------------------------------------------------------------------------------------

TEST_F(Screens, LogoAloneOnABlackWindowOnePixelRightAndBelowTheCentre) {
    // The white square is queued, not yet painted. If logo_start let it through, it would show
    // outside the logo; if it stayed in the queue, the pending check below would fail.
    push_fill(0, 0, 40, 40, 255);  // left over from an earlier screen
    logo_start();
    EXPECT_EQ(LOGO_X, SCREEN_W / 2 - 80);
    EXPECT_EQ(LOGO_Y, SCREEN_H / 2 - 28);
    EXPECT_TRUE(window_shows_picture(LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H, PIC_LOGO));
    const WindowRect logo{LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H};
    EXPECT_TRUE(window_black_outside(&logo, 1));
    EXPECT_EQ(present_enabled, 1);
    EXPECT_EQ(screen_timer, 180);
    EXPECT_EQ(draw_queue.pending, 0) << "the set-up paints everything at once";
}

TEST_F(Screens, TitlePictureAloneWithBothTimersAtZero) {
    // Both timers start with leftovers, so the zeros checked below must come from title_start.
    screen_timer = 77;
    start_timer = 5;
    title_start();
    EXPECT_TRUE(window_shows_picture(TITLE_PIC_X, TITLE_PIC_Y, PIC_TITLE_W, PIC_TITLE_H, PIC_TITLE));
    const WindowRect title{TITLE_PIC_X, TITLE_PIC_Y, PIC_TITLE_W, PIC_TITLE_H};
    EXPECT_TRUE(window_black_outside(&title, 1));
    EXPECT_EQ(present_enabled, 1);
    EXPECT_EQ(screen_timer, 0);
    EXPECT_EQ(start_timer, 0);
}

TEST_F(Screens, GameOverShowsBothScoresAndNothingOfThePlayfield) {
    game_over_start(1230, 5000);
    EXPECT_TRUE(window_shows_text(GAME_OVER_X, GAME_OVER_Y, "GAME OVER"));
    EXPECT_TRUE(window_shows_text(LABEL_X, SCORE_LABEL_Y, "SCORE"));
    EXPECT_TRUE(window_shows_text(DIGITS_X, SCORE_Y, "001230"));
    EXPECT_TRUE(window_shows_text(LABEL_X, HISCORE_LABEL_Y, "HISCORE"));
    EXPECT_TRUE(window_shows_text(DIGITS_X, HISCORE_Y, "005000"));
    // Divider, ground bar, "REST", the lives and the title lines stay black.
    const WindowRect texts[] = {
        {GAME_OVER_X, GAME_OVER_Y, 9 * GLYPH_SIZE, GLYPH_SIZE},
        {LABEL_X, SCORE_LABEL_Y, 5 * GLYPH_SIZE, GLYPH_SIZE},
        {DIGITS_X, SCORE_Y, 6 * GLYPH_SIZE, GLYPH_SIZE},
        {LABEL_X, HISCORE_LABEL_Y, 7 * GLYPH_SIZE, GLYPH_SIZE},
        {DIGITS_X, HISCORE_Y, 6 * GLYPH_SIZE, GLYPH_SIZE},
    };
    // Each rectangle is exactly as long as its text, 9 glyphs for GAME OVER and 6 for a score, so
    // ink in the very next cell already counts as outside.
    EXPECT_TRUE(window_black_outside(texts, 5));
    EXPECT_EQ(present_enabled, 1);
    EXPECT_EQ(screen_timer, 300);
}

TEST_F(Screens, GameOverTuneTakesVoiceTwoAndSilencesTheOthers) {
    // All four voices are busy first, and voice 2 holds a march note, so the tune must replace a
    // running sound on its own voice as well as silence the other three.
    start_sound(0, SND_SHOT);
    start_sound(1, SND_ALIEN_HIT);
    start_sound(2, SND_MARCH_1);
    start_sound(3, SND_SAUCER);
    ASSERT_TRUE(voice_plays(3, SND_SAUCER));
    game_over_start(0, 0);
    EXPECT_TRUE(voice_plays(2, SND_GAME_OVER));
    for (int voice : {0, 1, 3}) EXPECT_EQ(channels[voice].remaining, 0) << "voice " << voice;
}

// ---------------------------------------------------------------------------------------------
// Title frames
// ---------------------------------------------------------------------------------------------

enum PromptChange { PROMPT_NONE, PROMPT_SHOWN, PROMPT_WIPED, PROMPT_OTHER };

// What one title frame queued at the prompt's place.
PromptChange prompt_change() {
    // Taking the queue empties it, so each call sees the commands of one frame only.
    const std::vector<DrawCommand> cmds = take_queue();
    if (cmds.empty()) return PROMPT_NONE;
    if (cmds.size() != 11) return PROMPT_OTHER;
    static const char text[] = "PUSH BUTTON";
    // Both start true and a cell can only clear them. The space at cell 4 has no glyph, so its
    // null pixels suit a shown prompt as well as a wiped one; the letters tell the two apart. A
    // half-written prompt clears both and becomes PROMPT_OTHER.
    bool shown = true, wiped = true;
    for (int i = 0; i < 11; ++i) {
        const DrawCommand& c = cmds[i];
        if (c.x != PROMPT_X + 8 * i || c.y != PROMPT_Y || c.w != 8 || c.h != 8) return PROMPT_OTHER;
        shown = shown && c.pixels == font_table[static_cast<unsigned char>(text[i])];
        wiped = wiped && c.pixels == nullptr && c.grey == 0;
    }
    return shown ? PROMPT_SHOWN : wiped ? PROMPT_WIPED : PROMPT_OTHER;
}

struct TitleRun {
    std::vector<PromptChange> change;  // change[f] for frame f, from 1
    int ended_on = 0;                  // the frame title_frame returned 0, or 0
    int start_sound_on = 0;            // the first frame after which voice 2 plays SND_START
};

// Runs the title screen for up to `frames` frames; fire goes down before frame `fire_from`
// (0: never) and up again before frame `fire_until` (0: never).
TitleRun run_title(int frames, int fire_from, int fire_until = 0) {
    TitleRun run;
    // Fills index 0, which stands for no frame, so that change[f] belongs to frame f.
    run.change.push_back(PROMPT_NONE);
    title_start();
    for (int f = 1; f <= frames; ++f) {
        // Keys go in before title_frame runs, so a press at frame 100 can be accepted on frame 100
        // itself.
        if (f == fire_from) push_key(SDLK_SPACE, true);
        if (f == fire_until) push_key(SDLK_SPACE, false);
        const int result = title_frame();
        // Recorded before the result is looked at, so change[ended_on] exists and callers may loop
        // up to and including that frame.
        run.change.push_back(prompt_change());
        if (run.start_sound_on == 0 && voice_plays(2, SND_START)) run.start_sound_on = f;
        if (result == 0) {
            run.ended_on = f;
            break;
        }
        EXPECT_EQ(result, 1) << "frame " << f;
    }
    return run;
}

// Each number is followed by a space, the last one too, so the expected lists end in a space. No
// matching frame gives an empty string.
std::string frames_with(const TitleRun& run, PromptChange what) {
    std::string out;
    for (size_t f = 0; f < run.change.size(); ++f) {
        if (run.change[f] == what) out += std::to_string(f) + " ";
    }
    return out;
}

TEST_F(Screens, WithoutInputThePromptBlinksThirtyOnThirtyOffForEver) {
    const TitleRun run = run_title(1000, 0);
    EXPECT_EQ(run.ended_on, 0);
    EXPECT_EQ(frames_with(run, PROMPT_WIPED), "30 90 150 210 270 330 390 450 510 570 630 690 750 810 870 930 990 ");
    EXPECT_EQ(frames_with(run, PROMPT_SHOWN), "60 120 180 240 300 360 420 480 540 600 660 720 780 840 900 960 ");
    EXPECT_EQ(frames_with(run, PROMPT_OTHER), "");
    EXPECT_EQ(run.start_sound_on, 0);
}

TEST_F(Screens, PromptTextReachesTheWindowOnTheFrameAfterItIsQueued) {
    title_start();
    // The wipe of frame 30 is in the window by now, and frame 60 has only queued the text.
    // title_frame is called directly here because run_title would take the commands away before
    // they could be painted.
    for (int f = 1; f <= 60; ++f) title_frame();
    EXPECT_TRUE(window_shows_text(PROMPT_X, PROMPT_Y, "           "));
    title_frame();
    EXPECT_TRUE(window_shows_text(PROMPT_X, PROMPT_Y, "PUSH BUTTON"));
}

TEST_F(Screens, FirePressedAndReleasedInTheFirstThirtyFramesIsNeverSeen) {
    // Fire is down for frames 1 to 19 only. Held on to frame 31 it would be accepted there, as the
    // first StartCase shows.
    const TitleRun run = run_title(200, 1, 20);
    EXPECT_EQ(run.ended_on, 0);
    EXPECT_EQ(run.start_sound_on, 0);
}

struct StartCase {
    int fire_from;     // fire held from this frame on
    int accepted_on;   // the frame SND_START starts
    int ended_on;      // the frame title_frame returns 0
    const char* shown;  // frames of the start sequence that queue the prompt
    const char* wiped;  // and the blanks
};

// GoogleTest finds this overload through the type's namespace and names a failing case with it,
// instead of dumping the struct's bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << "fire from frame " << c.fire_from; }

class StartSequence : public Screens, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSequence, BlinksTwoOnTwoOffAndEndsNinetyFramesAfterFire) {
    const StartCase& c = GetParam();
    const TitleRun run = run_title(400, c.fire_from);
    EXPECT_EQ(run.start_sound_on, c.accepted_on);
    EXPECT_EQ(run.ended_on, c.ended_on);
    std::string shown, wiped;
    for (int f = c.accepted_on; f <= run.ended_on; ++f) {
        if (run.change[f] == PROMPT_SHOWN) shown += std::to_string(f) + " ";
        if (run.change[f] == PROMPT_WIPED) wiped += std::to_string(f) + " ";
        EXPECT_NE(run.change[f], PROMPT_OTHER) << "frame " << f;
    }
    // Only the beginning is compared: the expected lists name the first three frames of each kind,
    // while the blinking goes on to the end. A list that is too short simply fails to match.
    EXPECT_EQ(shown.substr(0, std::string(c.shown).size()), c.shown);
    EXPECT_EQ(wiped.substr(0, std::string(c.wiped).size()), c.wiped);
    // From two frames after fire on, every second frame rewrites the prompt.
    for (int f = c.accepted_on + 2; f <= run.ended_on; f += 2) {
        EXPECT_NE(run.change[f], PROMPT_NONE) << "frame " << f;
        EXPECT_EQ(run.change[f - 1], PROMPT_NONE) << "frame " << f - 1;
    }
}

// The end comes 89 frames after acceptance, which makes 90 with the accepting frame: 31 + 89 =
// 120. The first rewrite flips what is on the screen. At 31 and 100 the prompt was last wiped, on
// 30 and 90, so it is shown first; at 61 it was shown on 60, so it is wiped first.
INSTANTIATE_TEST_SUITE_P(
    Title, StartSequence,
    ::testing::Values(StartCase{1, 31, 120, "33 37 41 ", "35 39 43 "},
                      StartCase{100, 100, 189, "102 106 110 ", "104 108 112 "},
                      StartCase{61, 61, 150, "65 69 73 ", "63 67 71 "}));

TEST_F(Screens, InputIsNotReadDuringTheStartSequence) {
    // Forty frames stop inside the sequence, which would run to frame 120. The release pushed
    // before frame 35 is therefore still unread, and the explicit poll_input below is what takes
    // it in.
    run_title(40, 1, 35);  // fire accepted on 31, released on 35
    EXPECT_NE(player_buttons() & PAD_FIRE, 0u) << "the release still waits in SDL's queue";
    poll_input();
    EXPECT_EQ(player_buttons() & PAD_FIRE, 0u);
}

}  // namespace
