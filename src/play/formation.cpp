// The marching formation.
//
// Sections: live set | reset | tick | edge test | march | hit test
//
// Beside the slots the module keeps the set of live slots, as a bit table with a summary bit
// per word, and their number. The walk, the edge test and the hit test skip empty stretches a
// word at a time, and the live count, asked after every step, is a read: with one alien left
// a tick would otherwise walk every slot twice (the scan and the edge test).
#include "play/formation.hpp"

#include <bit>

#include "display/draw_queue.hpp"
#include "display/selectors.hpp"
#include "display/sprites.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "sound/sound_catalog.hpp"

Alien formation[FORMATION_SIZE];
std::int32_t step_index;
std::int32_t formation_dir;
std::int32_t sweep_count;
std::int32_t sweep_ended;
std::int32_t march_ticks;
std::int32_t march_index;
std::uint32_t step_count;
std::int32_t hit_slot;
std::int32_t explosion_ticks;

constexpr int LIVE_WORDS = (FORMATION_SIZE + 63) / 64;
constexpr int SUMMARY_WORDS = (LIVE_WORDS + 63) / 64;
static std::uint64_t live_bits[LIVE_WORDS];
static std::uint64_t live_summary[SUMMARY_WORDS];  // bit w: live_bits[w] has a live slot
static int live_count;

constexpr int MARCH_SPACING = 25;
constexpr int LEFT_TURN_X = 16;
constexpr int SIDE_STEP = 4;
constexpr int DESCENT = 8;

// By kind: box half-width (the box is drawn from x minus it) and pose A's selector frame.
constexpr int KIND_HALF_W[4] = {0, 6, 5, 4};
constexpr int KIND_POSE_A[4] = {0, 1, 4, 7};

// ---- live set ------------------------------------------------------------------------------

constexpr std::uint64_t from_bit(int bit) { return ~std::uint64_t{0} << bit; }

static void mark_dead(int slot) {
    const int word = slot / 64;
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if (live_bits[word] & bit) {
        live_bits[word] &= ~bit;
        live_count -= 1;
        if (live_bits[word] == 0) live_summary[word / 64] &= ~(std::uint64_t{1} << (word % 64));
    }
}

// The first word at or after `word` that holds a live slot, or LIVE_WORDS.
static int next_live_word(int word) {
    int s = word / 64;
    if (s >= SUMMARY_WORDS) return LIVE_WORDS;
    std::uint64_t bits = live_summary[s] & from_bit(word % 64);
    while (bits == 0) {
        s += 1;
        if (s == SUMMARY_WORDS) return LIVE_WORDS;
        bits = live_summary[s];
    }
    return s * 64 + std::countr_zero(bits);
}

// Calls visit(slot) for each live slot from `from` on, in slot order, until it returns true;
// that slot, or FORMATION_SIZE. A slot whose kind was cleared behind the module's back leaves
// the set on the way.
template <typename Visit>
static int find_live(int from, Visit visit) {
    if (from >= FORMATION_SIZE) return FORMATION_SIZE;
    int word = from / 64;
    std::uint64_t bits = live_bits[word] & from_bit(from % 64);
    for (;;) {
        while (bits != 0) {
            const int slot = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            if (formation[slot].kind == 0) {
                mark_dead(slot);
            } else if (visit(slot)) {
                return slot;
            }
        }
        word = next_live_word(word + 1);
        if (word == LIVE_WORDS) return FORMATION_SIZE;
        bits = live_bits[word];
    }
}

// The first live slot at or after `from`, or FORMATION_SIZE.
static int next_live(int from) {
    return find_live(from, [](int) { return true; });
}

void formation_recount() {
    live_count = 0;
    for (std::uint64_t& w : live_bits) w = 0;
    for (std::uint64_t& w : live_summary) w = 0;
    for (int slot = 0; slot < FORMATION_SIZE; ++slot) {
        if (formation[slot].kind != 0) {
            const int word = slot / 64;
            live_bits[word] |= std::uint64_t{1} << (slot % 64);
            live_summary[word / 64] |= std::uint64_t{1} << (word % 64);
            live_count += 1;
        }
    }
}

int count_live_aliens() {
    return live_count;
}

// ---- reset ---------------------------------------------------------------------------------

// Rows from 48 up, which only the largest profile has, would be a fourth kind that nothing
// draws, hits or scores, and a wave could never be cleared: they field the small alien.
static std::int8_t row_kind(int row) {
    const int kind = row / 16 + 1;
    return static_cast<std::int8_t>(kind > 3 ? 3 : kind);
}

void formation_reset() {
    for (int row = 0; row < FORMATION_ROWS; ++row) {
        for (int col = 0; col < FORMATION_COLS; ++col) {
            Alien& alien = formation[row * FORMATION_COLS + col];
            alien.x = static_cast<std::int16_t>(formation_col_x(col));
            alien.y = static_cast<std::int16_t>(formation_row_y(row));
            alien.kind = row_kind(row);
        }
    }
    formation_recount();
    step_index = 0;
    formation_dir = 0;
    sweep_count = 0;
    sweep_ended = 0;
    march_index = 0;
    explosion_ticks = 0;
    step_count = 0;
    bomb_ticks = 0;
    // march_ticks carries over, so the notes stay spaced across a wave clear.
}

// ---- tick ----------------------------------------------------------------------------------

static int explosion_tick() {
    Alien& alien = formation[hit_slot];
    push_fill(static_cast<std::int16_t>(alien.x - 6), alien.y, 12, 8, 0);
    explosion_ticks -= 1;
    if (explosion_ticks <= 0) {
        alien.kind = 0;
        mark_dead(hit_slot);
        return 0;
    }
    push_sprite(static_cast<std::int16_t>(alien.x - 4), alien.y, SPR_EXPLOSION_W, SPR_EXPLOSION_H,
                SPR_EXPLOSION);
    return 0;
}

static int step_alien(Alien& alien) {
    const std::int16_t old_x = alien.x;
    const std::int16_t old_y = alien.y;
    int landed = 0;
    if (formation_dir & DIR_DOWN) {
        alien.y = static_cast<std::int16_t>(alien.y + DESCENT);
        landed = alien.y >= LANDING_Y;
    } else if (formation_dir & DIR_LEFT) {
        alien.x = static_cast<std::int16_t>(alien.x - SIDE_STEP);
    } else {
        alien.x = static_cast<std::int16_t>(alien.x + SIDE_STEP);
    }
    // An alien that marches into the bunkers eats the blocks under it.
    bunker_hit_test(alien.x - 4, alien.y + 8);
    bunker_hit_test(alien.x, alien.y + 8);
    bunker_hit_test(alien.x + 4, alien.y + 8);

    const int half_w = KIND_HALF_W[alien.kind];
    push_fill(static_cast<std::int16_t>(old_x - half_w), old_y,
              static_cast<std::int16_t>(2 * half_w), 8, 0);
    draw_alien(alien.x - half_w, alien.y, KIND_POSE_A[alien.kind] + (sweep_count & 1));
    return landed;
}

static void end_sweep() {
    sweep_count += 1;
    sweep_ended = 1;
    formation_dir &= ~DIR_DOWN;
    formation_edge_test();
}

// The scan covers every slot once, so it passes slot 0 (ending a sweep) at most once.
static void scan_next() {
    int next = next_live(step_index + 1);
    if (next == FORMATION_SIZE) {
        end_sweep();
        next = next_live(0);
    }
    step_index = next == FORMATION_SIZE ? STEP_NONE : next;
}

int formation_tick() {
    march_ticks += 1;
    if (step_index == STEP_NONE) {
        return 0;
    }
    if (explosion_ticks > 0) {
        return explosion_tick();
    }
    Alien& alien = formation[step_index];
    const int landed = alien.kind != 0 ? step_alien(alien) : 0;
    scan_next();
    drop_bomb();
    step_count += 1;
    march_check();
    return landed;
}

// ---- edge test -----------------------------------------------------------------------------

void formation_edge_test() {
    int least = -1;
    int greatest = -1;
    find_live(0, [&](int slot) {
        const int x = formation[slot].x;
        if (least == -1 || x < least) least = x;
        if (x > greatest) greatest = x;
        return false;
    });
    if (formation_dir & DIR_LEFT) {
        if (least < LEFT_TURN_X) {  // also when no alien is left (least stays -1)
            formation_dir = DIR_DOWN;
        }
    } else if (greatest >= RIGHT_TURN_X) {
        formation_dir = DIR_DOWN + DIR_LEFT;
    }
}

// ---- march ---------------------------------------------------------------------------------

void march_check() {
    if (sweep_ended == 1 && march_ticks >= MARCH_SPACING) {
        play_march_note(march_index);
        march_index = (march_index + 1) % 4;
        sweep_ended = 0;
        march_ticks = 0;
    }
}

// ---- hit test ------------------------------------------------------------------------------

int formation_hit_test(std::int32_t x, std::int32_t y) {
    const int first = next_live(0);
    const std::int32_t lowest_top = first < FORMATION_SIZE ? formation[first].y : 0;
    // The quick reject looks at the first live slot only, so a point on the last line of the
    // lowest row's box is refused although the boxes below include it.
    if (lowest_top + 8 <= y) {
        return 0;
    }
    const int hit = find_live(first, [&](int slot) {
        const Alien& alien = formation[slot];
        const int half_w = KIND_HALF_W[alien.kind];
        return alien.y <= y && y <= alien.y + 8 && alien.x - half_w <= x && x < alien.x + half_w;
    });
    if (hit < FORMATION_SIZE) {
        hit_slot = hit;
        explosion_ticks = EXPLOSION_TICKS;
        return formation[hit].kind + 1;
    }
    return 0;
}
