// The aliens' bombs: one considered every (live count + 16) formation steps, from the lowest
// alien of a column picked by the step count; each falls 3 rows a frame.
#include "play/bombs.hpp"

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/selectors.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

Bomb bombs[BOMB_SLOTS];
std::int32_t bomb_ticks;
std::uint32_t bomb_clock;

constexpr int RELEASE_SLACK = 15;
constexpr std::uint32_t COLUMN_SCRAMBLE = 165;
constexpr int COLUMNS_SEARCHED = 10;
constexpr int FALL = 3;
constexpr int CANNON_HIT_W = 13;
constexpr std::int32_t CANNON_EXPLOSION_FRAMES = 90;

// The lowest live alien of the column, or null.
static const Alien* lowest_alien(int col) {
    for (int row = 0; row < FORMATION_ROWS; ++row) {
        const Alien& alien = formation[row * FORMATION_COLS + col];
        if (alien.kind != 0) return &alien;
    }
    return nullptr;
}

void drop_bomb() {
    bomb_ticks += 1;
    if (bomb_ticks <= count_live_aliens() + RELEASE_SLACK) {
        return;
    }
    bomb_ticks = 0;
    int col = static_cast<int>((step_count ^ COLUMN_SCRAMBLE) % FORMATION_COLS);
    const Alien* alien = nullptr;
    for (int tried = 0; tried < COLUMNS_SEARCHED && alien == nullptr; ++tried) {
        alien = lowest_alien(col);
        col = (col + 1) % FORMATION_COLS;
    }
    if (alien == nullptr) {
        return;
    }
    for (Bomb& bomb : bombs) {
        if (bomb.kind == 0) {
            bomb.x = alien->x;
            bomb.y = static_cast<std::int16_t>(alien->y + 8);
            bomb.kind = (bomb_clock & 1) == 0 ? 1 : 2;
            bomb.frame = 0;
            bomb_clock += 1;
            return;
        }
    }
}

static bool cannon_takes(const Bomb& bomb) {
    return respawn_timer <= 0 && player_explosion_timer <= 0 && bomb.y + 8 >= CANNON_Y &&
           player_x < bomb.x && bomb.x < player_x + CANNON_HIT_W;
}

void update_bombs() {
    bomb_clock += 1;
    for (Bomb& bomb : bombs) {
        if (bomb.kind == 0) continue;
        push_fill(static_cast<std::int16_t>(bomb.x - 1), bomb.y, 3, 8, 0);
        bomb.y = static_cast<std::int16_t>(bomb.y + FALL);
        bomb.frame = static_cast<std::uint8_t>(bomb.frame + 1);
        bool ended = false;
        if (bunker_hit_test(bomb.x, bomb.y + 8) != 0) {
            ended = true;
        }
        // The cannon is tested before the end of the fall, so the move that takes a bomb below
        // the cannon row can still hit it.
        if (cannon_takes(bomb)) {
            start_sound(0, SND_PLAYER_HIT);
            player_explosion_timer = CANNON_EXPLOSION_FRAMES;
            ended = true;
        }
        if (bomb.y > BOMB_FLOOR_Y) {
            ended = true;
        }
        if (ended) {
            bomb.kind = 0;
            continue;
        }
        const int first_frame = bomb.kind == 1 ? 2 : 4;
        draw_missile(bomb.x - 1, bomb.y, first_frame + (bomb.frame & 1));
    }
}
