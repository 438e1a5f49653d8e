// The formation: its start layout, the walk one alien a tick, the turns, explosions, landing,
// the march and the hit test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_profile.hpp"
#include "display/sprites.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/formation.hpp"
#include "support/queue_text.hpp"
#include "support/test_support.hpp"
#include "support/voice_check.hpp"
#include "sound/sound_catalog.hpp"

namespace {

int slot_of(int row, int col) { return row * FORMATION_COLS + col; }

const int BOTTOM_Y = 76 + 12 * (FORMATION_ROWS - 1);
// The outermost alien turns on the first multiple of 4 at or past SCREEN_W - 95.
const int RIGHT_TURN = (SCREEN_W - 95 + 3) / 4 * 4;

// Empties every slot but one.
void leave_only(int slot) {
    for (int i = 0; i < FORMATION_SIZE; ++i) {
        if (i != slot) formation[i].kind = 0;
    }
    formation_recount();
}

// What stepping a live alien of `kind` from (old_x, y) to (x, new_y) in pose p queues.
std::vector<std::string> step_drawn(int kind, int old_x, int old_y, int x, int y, int pose) {
    const int half[] = {0, 6, 5, 4};
    std::vector<std::string> out = {fill_text(old_x - half[kind], old_y, 2 * half[kind], 8, 0)};
    for (const std::string& s : alien_text(x - half[kind], y, 3 * (kind - 1) + 1 + pose)) {
        out.push_back(s);
    }
    return out;
}

class Formation : public ::testing::Test {
protected:
    void SetUp() override {
        for (Bomb& b : bombs) b.kind = 0;
        bunkers_reset();
        formation_reset();
        discard_queue();
    }
};

TEST_F(Formation, ResetLaysOutTheWaveAndDrawsNothing) {
    // Past the end of the first sweep, so that every counter the reset clears has moved.
    for (int t = 0; t < FORMATION_SIZE + 30; ++t) formation_tick();
    ASSERT_EQ(sweep_count, 1);
    ASSERT_NE(march_index, 0);
    ASSERT_NE(step_index, 0);
    march_ticks = 7;
    discard_queue();
    formation_reset();
    EXPECT_TRUE(take_queue_text().empty());

    struct Row {
        int row;
        int kind;
    };
    // Rows from 48 up (largest profile only) field the small alien, so a wave can be cleared.
    const Row rows[] = {{0, 1}, {15, 1}, {16, 2}, {31, 2}, {32, 3}, {47, 3}, {FORMATION_ROWS - 1, 3}};
    for (const Row& r : rows) {
        if (r.row >= FORMATION_ROWS) continue;  // the smaller profile ends at row 39
        for (int col : {0, FORMATION_COLS - 1}) {
            const Alien& a = formation[slot_of(r.row, col)];
            EXPECT_EQ(a.kind, r.kind) << "row " << r.row;
            EXPECT_EQ(a.x, 16 * (col + 1)) << "row " << r.row << " col " << col;
            EXPECT_EQ(a.y, 76 + 12 * (FORMATION_ROWS - 1 - r.row)) << "row " << r.row;
        }
    }
    EXPECT_EQ(formation[0].y, BOTTOM_Y);
    EXPECT_EQ(formation[FORMATION_SIZE - 1].y, 76);
    EXPECT_EQ(count_live_aliens(), FORMATION_SIZE);
    EXPECT_EQ(step_index, 0);
    EXPECT_EQ(formation_dir, 0);
    EXPECT_EQ(sweep_count, 0);
    EXPECT_EQ(step_count, 0u);
    EXPECT_EQ(bomb_ticks, 0);
    EXPECT_EQ(march_index, 0);
    EXPECT_EQ(march_ticks, 7);  // kept, so the notes stay spaced across a wave clear
}

// The first sweep steps each alien once, in slot order, drawing it by kind in pose A.
TEST_F(Formation, FirstSweepStepsEverySlotOnceInOrder) {
    struct Watched {
        int slot;
        int kind;
    };
    const Watched watched[] = {{0, 1}, {1, 1}, {slot_of(16, 0), 2}, {slot_of(32, 7), 3},
                               {FORMATION_SIZE - 1, 3}};
    int next_watched = 0;
    for (int tick = 0; tick < FORMATION_SIZE; ++tick) {
        ASSERT_EQ(step_index, tick);
        const Alien before = formation[tick];
        std::vector<std::string> expected;
        const bool watch = next_watched < 5 && watched[next_watched].slot == tick;
        if (watch) {
            expected = step_drawn(watched[next_watched].kind, before.x, before.y, before.x + 4,
                                  before.y, 0);
        }
        discard_queue();
        formation_tick();
        if (watch) {
            EXPECT_EQ(take_queue_text(), expected) << "slot " << tick;
            next_watched += 1;
        }
        ASSERT_EQ(formation[tick].x, before.x + 4) << "slot " << tick;
        if (tick + 1 < FORMATION_SIZE) {
            ASSERT_EQ(formation[tick + 1].x, 16 * ((tick + 1) % FORMATION_COLS + 1));
        }
    }
    EXPECT_EQ(sweep_count, 1);
    EXPECT_EQ(step_index, 0);
    EXPECT_EQ(step_count, static_cast<std::uint32_t>(FORMATION_SIZE));
    EXPECT_EQ(formation_dir, 0);
    EXPECT_EQ(march_index, 1);  // the sweep's note, SND_MARCH_1
    for (int i = 0; i < FORMATION_SIZE; ++i) {
        ASSERT_EQ(formation[i].x, 16 * (i % FORMATION_COLS + 1) + 4) << i;
    }
    // Slot 0 was first drawn with its left edge at column 14; the second sweep shows pose B.
    const auto expected = step_drawn(1, 20, BOTTOM_Y, 24, BOTTOM_Y, 1);
    formation_tick();
    EXPECT_EQ(take_queue_text(), expected);
}

// A lone alien ends a sweep on every tick: it moves every tick and its pose flips every tick.
TEST_F(Formation, LoneAlienMovesAndEndsASweepEveryTick) {
    const int s = slot_of(20, 50);
    leave_only(s);
    formation_tick();  // slot 0 is empty: nothing drawn, the walk goes on to the lone alien
    EXPECT_TRUE(take_queue_text().empty());
    EXPECT_EQ(step_index, s);
    EXPECT_EQ(sweep_count, 0);
    for (int tick = 0; tick < 6; ++tick) {
        const Alien before = formation[s];
        const auto expected = step_drawn(2, before.x, before.y, before.x + 4, before.y, tick & 1);
        EXPECT_EQ(formation_tick(), 0);
        EXPECT_EQ(take_queue_text(), expected) << "tick " << tick;
        EXPECT_EQ(sweep_count, tick + 1);
        EXPECT_EQ(step_index, s);
    }
}

// An alien that walks into the bunker row eats what lies under its left edge, its centre and
// its right edge, eight rows below its top; the blocks beside those and the row below stand.
TEST_F(Formation, AlienSteppingOverTheBunkersBreaksTheThreeBlocksUnderIt) {
    constexpr int BUNKER = 3;
    const int centre_col = 2;  // a block's left edge: aliens and blocks both sit on x = 4k
    struct Case {
        const char* what;
        int probe_y;  // the alien's top + 8
        int broken_row;  // -1: nothing breaks
    };
    const Case cases[] = {
        {"top row", BUNKER_BAND_TOP, 0},
        {"bottom row", BUNKER_TOP_ROW_BELOW, 1},
        {"just above the band", BUNKER_BAND_TOP - 1, -1},
    };
    for (const Case& c : cases) {
        bunkers_reset();
        formation_reset();
        leave_only(0);
        formation_dir = 0;  // a step to the right, onto x
        const int x = bunker_block_x(BUNKER, centre_col);
        formation[0].x = static_cast<std::int16_t>(x - 4);
        formation[0].y = static_cast<std::int16_t>(c.probe_y - 8);
        formation_tick();
        ASSERT_EQ(formation[0].x, x) << c.what;
        for (int i = 0; i < BUNKER_BLOCK_COUNT; ++i) {
            const int row = i / BLOCKS_PER_ROW;
            const int in_row = i % BLOCKS_PER_ROW;
            const int col = in_row - 6 * BUNKER;
            const bool under = row == c.broken_row && col >= centre_col - 1 && col <= centre_col + 1;
            EXPECT_EQ(bunker_blocks[i].alive, under ? 0 : 1)
                << c.what << ": row " << row << ", block " << in_row;
        }
    }
}

// Right -> down-and-left -> left -> down-and-right -> right, turning at the outermost alien.
TEST_F(Formation, DirectionCycleTurnsAtTheEdges) {
    leave_only(0);
    struct Turn {
        int dir;
        int x;
        int y;
    };
    std::vector<Turn> turns;
    int dir = formation_dir;
    for (int tick = 0; tick < 4000 && turns.size() < 5; ++tick) {
        formation_tick();
        discard_queue();
        if (formation_dir != dir) {
            dir = formation_dir;
            turns.push_back({dir, formation[0].x, formation[0].y});
        }
    }
    ASSERT_EQ(turns.size(), 5u);
    const Turn expected[] = {{DIR_DOWN + DIR_LEFT, RIGHT_TURN, BOTTOM_Y},
                             {DIR_LEFT, RIGHT_TURN, BOTTOM_Y + 8},
                             {DIR_DOWN, 12, BOTTOM_Y + 8},
                             {0, 12, BOTTOM_Y + 16},
                             {DIR_DOWN + DIR_LEFT, RIGHT_TURN, BOTTOM_Y + 16}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(turns[i].dir, expected[i].dir) << "turn " << i;
        EXPECT_EQ(turns[i].x, expected[i].x) << "turn " << i;
        EXPECT_EQ(turns[i].y, expected[i].y) << "turn " << i;
    }
}

TEST_F(Formation, EdgeTestWithNoAlienLeft) {
    leave_only(-1);
    formation_dir = DIR_LEFT;
    formation_edge_test();
    EXPECT_EQ(formation_dir, DIR_DOWN);
    formation_dir = 0;
    formation_edge_test();
    EXPECT_EQ(formation_dir, 0);
}

// Twenty ticks that move nothing: the box erased on each, the burst drawn on all but the last.
TEST_F(Formation, ExplosionRunsTwentyTicksThenEmptiesTheSlot) {
    for (int row : {1, 32}) {
        SetUp();
        const int s = slot_of(row, 5);
        const Alien a = formation[s];
        ASSERT_EQ(formation_hit_test(a.x, a.y + 4), a.kind + 1);
        const std::uint32_t steps = step_count;
        const int ticks_before = march_ticks;
        for (int tick = 1; tick <= 20; ++tick) {
            EXPECT_EQ(count_live_aliens(), FORMATION_SIZE) << "tick " << tick;
            formation_tick();
            std::vector<std::string> expected = {fill_text(a.x - 6, a.y, 12, 8, 0)};
            if (tick < 20) expected.push_back(sprite_text(a.x - 4, a.y, 8, 8, SPR_EXPLOSION));
            EXPECT_EQ(take_queue_text(), expected) << "row " << row << " tick " << tick;
        }
        EXPECT_EQ(formation[s].kind, 0);
        EXPECT_EQ(count_live_aliens(), FORMATION_SIZE - 1);
        EXPECT_EQ(step_index, 0);
        EXPECT_EQ(step_count, steps);
        EXPECT_EQ(formation[0].x, 16);
        EXPECT_EQ(march_ticks, ticks_before + 20);
    }
}

// A slot emptied after the walk chose it is passed over without drawing.
TEST_F(Formation, RemovedAlienIsSkipped) {
    formation_tick();
    ASSERT_EQ(step_index, 1);
    ASSERT_NE(formation_hit_test(formation[1].x, formation[1].y), 0);
    for (int tick = 0; tick < 20; ++tick) formation_tick();
    discard_queue();
    formation_tick();
    EXPECT_TRUE(take_queue_text().empty());
    EXPECT_EQ(step_index, 2);
    EXPECT_EQ(step_count, 2u);
    const auto expected = step_drawn(1, 48, BOTTOM_Y, 52, BOTTOM_Y, 0);
    formation_tick();
    EXPECT_EQ(take_queue_text(), expected);
}

// Only a descending step lands, on reaching SCREEN_H - 32; the tick still completes.
TEST_F(Formation, LandingEndsTheTickAsUsual) {
    struct Case {
        int dir;
        int y;
        int landed;
    };
    const Case cases[] = {{DIR_DOWN, SCREEN_H - 40, 1},
                          {DIR_DOWN + DIR_LEFT, SCREEN_H - 36, 1},
                          {DIR_DOWN, SCREEN_H - 41, 0},
                          {0, SCREEN_H - 32, 0},
                          {DIR_LEFT, SCREEN_H - 20, 0}};
    for (const Case& c : cases) {
        SetUp();
        formation_dir = c.dir;
        formation[0].y = static_cast<std::int16_t>(c.y);
        const int moved_x = (c.dir & DIR_DOWN) ? 16 : (c.dir & DIR_LEFT) ? 12 : 20;
        const int moved_y = (c.dir & DIR_DOWN) ? c.y + 8 : c.y;
        const auto expected = step_drawn(1, 16, c.y, moved_x, moved_y, 0);
        EXPECT_EQ(formation_tick(), c.landed) << "dir " << c.dir << " y " << c.y;
        EXPECT_EQ(take_queue_text(), expected);
        EXPECT_EQ(formation[0].y, moved_y);
        EXPECT_EQ(step_index, 1);
        EXPECT_EQ(step_count, 1u);
        EXPECT_EQ(bomb_ticks, 1);
    }
}

// One note a sweep, in order from the first, never closer than 25 ticks, spacing kept across
// a reset.
TEST_F(Formation, MarchPlaysNotesInOrderAtLeast25TicksApart) {
    leave_only(0);
    march_ticks = 0;
    int last_note_tick = 0;
    std::vector<int> notes;
    for (int tick = 1; tick <= 200; ++tick) {
        const int note = march_index;
        voices_clear();
        formation_tick();
        discard_queue();
        if (march_index != note) {
            notes.push_back(sound_on(2));
            EXPECT_EQ(tick - last_note_tick, 25) << "note " << notes.size();
            EXPECT_EQ(march_ticks, 0);
            last_note_tick = tick;
        }
    }
    EXPECT_EQ(notes, (std::vector<int>{SND_MARCH_1, SND_MARCH_2, SND_MARCH_3, SND_MARCH_4,
                                       SND_MARCH_1, SND_MARCH_2, SND_MARCH_3, SND_MARCH_4}));

    for (int tick = 0; tick < 10; ++tick) formation_tick();
    ASSERT_EQ(march_ticks, 10);
    formation_reset();
    leave_only(0);
    voices_clear();
    int ticks = 0;
    while (march_index == 0 && ticks < 100) {
        formation_tick();
        ticks += 1;
        if (ticks < 15) {
            EXPECT_EQ(sound_on(2), -1) << "tick " << ticks;
        }
    }
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(sound_on(2), SND_MARCH_1);  // the new wave starts again from the first note
}

TEST_F(Formation, HitTestBoxesByKind) {
    struct Case {
        int row;
        int half;
    };
    const Case cases[] = {{1, 6}, {16, 5}, {32, 4}, {FORMATION_ROWS - 1, 4}};
    for (const Case& c : cases) {
        const int s = slot_of(c.row, 10);
        const Alien a = formation[s];
        struct Point {
            int dx;
            int dy;
            bool hit;
        };
        const Point points[] = {{-c.half, 0, true},  {c.half - 1, 8, true}, {0, 4, true},
                                {-c.half - 1, 4, false}, {c.half, 4, false},
                                {0, -1, false},          {0, 9, false}};
        for (const Point& p : points) {
            SetUp();
            const int r = formation_hit_test(a.x + p.dx, a.y + p.dy);
            EXPECT_EQ(r, p.hit ? a.kind + 1 : 0) << "row " << c.row << " dx " << p.dx << " dy " << p.dy;
            if (p.hit) {
                EXPECT_EQ(hit_slot, s);
                EXPECT_EQ(explosion_ticks, 20);
            } else {
                EXPECT_EQ(explosion_ticks, 0);
            }
        }
    }
}

// The quick reject looks at the first live slot only: the lowest row's last box line is refused.
TEST_F(Formation, HitTestQuickRejectBelowTheLowestRow) {
    EXPECT_EQ(formation_hit_test(16, BOTTOM_Y + 8), 0);
    EXPECT_EQ(formation_hit_test(16, BOTTOM_Y + 7), 2);
    SetUp();
    for (int col = 0; col < FORMATION_COLS; ++col) formation[col].kind = 0;
    formation_recount();
    const int row1_y = BOTTOM_Y - 12;
    EXPECT_EQ(formation_hit_test(16, row1_y + 8), 0);
    EXPECT_EQ(formation_hit_test(16, row1_y + 7), 2);
}

// Where a descending sweep has stepped an alien onto the row below, the lower slot wins.
TEST_F(Formation, HitTestTakesTheFirstAlienInSlotOrder) {
    formation_dir = DIR_DOWN;
    step_index = slot_of(1, 0);
    formation_tick();
    ASSERT_EQ(formation[slot_of(1, 0)].y, BOTTOM_Y - 4);
    EXPECT_EQ(formation_hit_test(16, BOTTOM_Y + 2), 2);
    EXPECT_EQ(hit_slot, 0);
    EXPECT_EQ(formation_hit_test(16, BOTTOM_Y - 2), 2);
    EXPECT_EQ(hit_slot, slot_of(1, 0));
}

// Every alien of a wave, the top rows included, can be shot and removed.
TEST_F(Formation, WaveCanBeCleared) {
    for (int s = 0; s < FORMATION_SIZE; ++s) {
        const Alien a = formation[s];
        const int kind = s / FORMATION_COLS / 16 + 1;
        ASSERT_EQ(formation_hit_test(a.x, a.y + 4), (kind > 3 ? 3 : kind) + 1) << s;
        for (int tick = 0; tick < 20; ++tick) formation_tick();
        ASSERT_EQ(formation[s].kind, 0) << s;
        discard_queue();
    }
    EXPECT_EQ(count_live_aliens(), 0);
    EXPECT_EQ(formation_tick(), 0);
    EXPECT_EQ(step_index, STEP_NONE);
    discard_queue();
    formation_tick();
    EXPECT_TRUE(take_queue_text().empty());
    EXPECT_EQ(step_count, 1u);
}

}  // namespace
