// The attract cycle's screens. Each is drawn once onto a blacked-out window; afterwards only
// the title's prompt changes.
#include "shell/screens.hpp"

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"
#include "display/text.hpp"
#include "input/input.hpp"
#include "shell/game_main.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

std::int32_t screen_timer = 0;
std::int32_t start_timer = 0;

constexpr std::int32_t BLINK_FRAMES = 30;       // the prompt is rewritten every 30 frames
constexpr std::int32_t FIRE_AFTER_FRAME = 30;   // the title reads no input before frame 31
constexpr std::int32_t START_SEQUENCE_FRAMES = 90;
constexpr std::int32_t START_BLINK_STEP = 15;   // the sequence jumps the blink phase 15 a frame

static const char PROMPT_TEXT[] = "PUSH BUTTON";
static const char PROMPT_BLANK[] = "           ";  // spaces paint black cells: the prompt's eraser

int logo_start() {
    reset_screen();
    push_sprite(LOGO_X, LOGO_Y, PIC_LOGO_W, PIC_LOGO_H, PIC_LOGO);
    flush_draws();
    present_enabled = 1;
    screen_timer = LOGO_FRAMES;
    return 0;
}

int title_start() {
    reset_screen();
    push_sprite(TITLE_PIC_X, TITLE_PIC_Y, PIC_TITLE_W, PIC_TITLE_H, PIC_TITLE);
    flush_draws();
    present_enabled = 1;
    screen_timer = 0;
    start_timer = 0;
    return 0;
}

int title_frame() {
    present_frame();
    const std::int32_t t = ++screen_timer;
    if (t % BLINK_FRAMES == 0) {
        const bool shown = t % (2 * BLINK_FRAMES) < BLINK_FRAMES;
        push_text(PROMPT_X, PROMPT_Y, shown ? PROMPT_TEXT : PROMPT_BLANK);
    }
    if (t > FIRE_AFTER_FRAME && start_timer == 0) {
        poll_input();
        if ((player_buttons() & PAD_FIRE) != 0) {
            start_timer = START_SEQUENCE_FRAMES;
            start_sound(SOUND_VOICE[SND_START], SND_START);
        }
    }
    if (start_timer > 0) {
        start_timer -= 1;
        // Parking the phase on the step before a multiple of 15 makes every second frame
        // rewrite the prompt: the fast 2-on, 2-off blink of a starting game.
        screen_timer = (t / START_BLINK_STEP) * START_BLINK_STEP + (START_BLINK_STEP - 1);
        return start_timer == 0 ? 0 : 1;
    }
    return 1;
}

int game_over_start(std::int32_t score, std::int32_t hiscore) {
    reset_screen();
    push_text(GAME_OVER_X, GAME_OVER_Y, "GAME OVER");
    flush_draws();
    push_text(LABEL_X, SCORE_LABEL_Y, "SCORE");
    push_text(LABEL_X, HISCORE_LABEL_Y, "HISCORE");
    draw_number(score, SCORE_Y);
    draw_number(hiscore, HISCORE_Y);
    flush_draws();
    present_enabled = 1;
    screen_timer = GAME_OVER_FRAMES;
    // The game-over tune takes voice 2 from the march; shot, hit and saucer stop at once.
    start_sound(SOUND_VOICE[SND_GAME_OVER], SND_GAME_OVER);
    stop_sound(0);
    stop_sound(1);
    stop_sound(3);
    return 0;
}
