// A game: the set-up of its play state and the fixed order in which the parts of play act in
// each frame; and the score, the high score and the spare cannons.
#include "play/game.hpp"

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "display/text.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/saucer.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

std::int32_t score = 0;
std::int32_t hiscore = 0;
std::int32_t lives = 0;

constexpr std::int32_t START_LIVES = 2;

void game_start() {
    score = 0;
    lives = START_LIVES;
    draw_playfield();

    player_x = 10;
    respawn_timer = 60;
    player_explosion_timer = 0;
    bunkers_reset();

    shot.active = 0;
    for (Bomb& b : bombs) b.kind = 0;
    bomb_clock = 0;
    shot_cooldown = 0;

    formation_reset();
    saucer_reset();
    shots_fired = 0;
    // fire_latch is left alone: a button held since the end of the last game fires nothing
    // until it is pressed again. The title never sets the latch, so after a game that ended with
    // fire released (and in the first game of all) fire held from the title shoots at once.
    start_sound(1, SND_GAME_START);
}

// The formation's ticks of one frame: 1 when an alien landed, which ends the game at once.
static int march_formation() {
    for (int i = 0; i < ALIEN_STEPS_PER_FRAME; ++i) {
        if (formation_tick() == 1) return 1;
    }
    return 0;
}

static int game_over() {
    if (score > hiscore) hiscore = score;
    return 0;
}

int game_frame() {
    present_frame();

    if (cannon_update() == 1) {
        lives -= 1;
        // The last cannon lost leaves the display at 0; the frame plays on to its end.
        if (lives >= 0) draw_lives(lives);
    }

    const std::int32_t points = update_shots();
    if (points > 0) {
        score += points;
        draw_number(score, SCORE_Y);
    }

    if (march_formation() == 1) {
        return game_over();  // no wave check and no saucer in the frame of a landing
    }

    // A cleared wave rebuilds only the formation and the bunkers; the cannon, the shot, the
    // bombs in flight, the saucer, the score and the lives carry over.
    if (count_live_aliens() == 0) {
        formation_reset();
        bunkers_reset();
    }

    saucer_update();

    if (lives >= 0) {
        return 1;
    }
    return game_over();
}
