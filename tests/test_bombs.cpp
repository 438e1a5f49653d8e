// Alien bombs: when and where one is released, how it falls, draws, breaks bunkers and meets
// the cannon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "build_profile.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "support/queue_text.hpp"
#include "support/test_support.hpp"
#include "support/voice_check.hpp"
#include "sound/sound_catalog.hpp"

namespace {

int slot_of(int row, int col) { return row * FORMATION_COLS + col; }

// Makes the next drop_bomb a release whose search starts at column `col`.
void arm_release_at(int col) {
    step_count = static_cast<std::uint32_t>(col) ^ 165u;
    bomb_ticks = count_live_aliens() + 15;
}

int bombs_in_flight() {
    int n = 0;
    for (const Bomb& b : bombs) n += b.kind != 0 ? 1 : 0;
    return n;
}

void put_bomb(int slot, int x, int y, int kind, int frame) {
    bombs[slot] = Bomb{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                       static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(frame)};
}

class Bombs : public ::testing::Test {
protected:
    void SetUp() override {
        for (Bomb& b : bombs) b.kind = 0;
        bomb_clock = 0;
        bunkers_reset();
        formation_reset();
        player_x = 500;
        respawn_timer = 0;
        player_explosion_timer = 0;
        discard_queue();
    }
};

// A bomb is considered on every (live count + 16)th step.
TEST_F(Bombs, ReleaseCadenceFollowsTheLiveCount) {
    struct Case {
        bool lone;
        int period;
    };
    const Case cases[] = {{false, FORMATION_SIZE + 16}, {true, 17}};
    for (const Case& c : cases) {
        SetUp();
        if (c.lone) {
            for (int i = 1; i < FORMATION_SIZE; ++i) formation[i].kind = 0;
            formation_recount();
        }
        std::vector<int> considered;
        for (int call = 1; call <= 3 * c.period; ++call) {
            drop_bomb();
            if (bomb_ticks == 0) considered.push_back(call);
        }
        EXPECT_EQ(considered, (std::vector<int>{c.period, 2 * c.period, 3 * c.period}))
            << (c.lone ? "one alien" : "full formation");
    }
}

// The first release of an untouched wave, walked through formation_tick.
TEST_F(Bombs, FirstReleaseOfAFreshWave) {
    struct Case {
        const char* profile;
        int step;
        int col;
    };
    const Case cases[] = {{"wqhd", 8416, 54}, {"hd", 4016, 50}};
    for (const Case& c : cases) {
        if (std::strcmp(c.profile, MIZL_PROFILE_NAME) != 0) continue;
        int ticks = 0;
        while (bombs_in_flight() == 0 && ticks < 20000) {
            formation_tick();
            discard_queue();
            ticks += 1;
        }
        EXPECT_EQ(ticks, c.step);
        EXPECT_EQ(step_count, static_cast<std::uint32_t>(c.step));
        const Alien& from = formation[slot_of(0, c.col)];
        EXPECT_EQ(bombs[0].x, from.x);
        EXPECT_EQ(bombs[0].y, from.y + 8);
        EXPECT_EQ(bombs[0].kind, 1);
        EXPECT_EQ(bombs[0].frame, 0);
        EXPECT_EQ(bomb_clock, 1u);
    }
}

// Empty columns pass the search on to the right, wrapping; ten empty ones lose the release.
TEST_F(Bombs, ColumnSearchSkipsEmptyColumns) {
    struct Case {
        int start;
        int empty;  // columns emptied from `start` on
        int from;   // column released from, -1 for none
    };
    const int last = FORMATION_COLS - 1;
    const Case cases[] = {{7, 0, 7}, {7, 1, 8}, {7, 9, 16}, {7, 10, -1},
                          {last - 1, 3, 1}, {last, 10, -1}};
    for (const Case& c : cases) {
        SetUp();
        for (int k = 0; k < c.empty; ++k) {
            for (int row = 0; row < FORMATION_ROWS; ++row) {
                formation[slot_of(row, (c.start + k) % FORMATION_COLS)].kind = 0;
            }
        }
        formation_recount();
        arm_release_at(c.start);
        drop_bomb();
        EXPECT_EQ(bomb_ticks, 0);
        if (c.from < 0) {
            EXPECT_EQ(bombs_in_flight(), 0) << "start " << c.start << " empty " << c.empty;
            EXPECT_EQ(bomb_clock, 0u);
        } else {
            ASSERT_EQ(bombs_in_flight(), 1) << "start " << c.start << " empty " << c.empty;
            EXPECT_EQ(bombs[0].x, formation[slot_of(0, c.from)].x);
            EXPECT_EQ(bombs[0].y, formation[slot_of(0, c.from)].y + 8);
        }
    }
}

TEST_F(Bombs, ReleasedFromTheLowestLiveAlienOfTheColumn) {
    for (int row = 0; row < 3; ++row) formation[slot_of(row, 12)].kind = 0;
    formation_recount();
    arm_release_at(12);
    drop_bomb();
    EXPECT_EQ(bombs[0].x, formation[slot_of(3, 12)].x);
    EXPECT_EQ(bombs[0].y, formation[slot_of(3, 12)].y + 8);
}

TEST_F(Bombs, TakesTheFirstFreeSlotOrNone) {
    for (int i = 0; i < BOMB_SLOTS; ++i) put_bomb(i, 100, 100, 1, 0);
    bombs[5].kind = 0;
    arm_release_at(0);
    drop_bomb();
    EXPECT_EQ(bombs[5].kind, 1);
    EXPECT_EQ(bombs[5].x, formation[0].x);
    EXPECT_EQ(bomb_clock, 1u);

    arm_release_at(0);
    drop_bomb();  // every slot taken: lost, and counting starts again
    EXPECT_EQ(bomb_ticks, 0);
    EXPECT_EQ(bomb_clock, 1u);
    EXPECT_EQ(bombs_in_flight(), BOMB_SLOTS);
}

// The kind follows bomb_clock's parity; the picture alternates with the frame's low bit.
TEST_F(Bombs, KindsAndAnimationFrames) {
    struct Case {
        std::uint32_t clock;
        int kind;
        int frames[4];  // draw_missile frames of the first four moves
    };
    const Case cases[] = {{0, 1, {3, 2, 3, 2}}, {7, 2, {5, 4, 5, 4}}};
    for (const Case& c : cases) {
        SetUp();
        bomb_clock = c.clock;
        arm_release_at(20);
        drop_bomb();
        ASSERT_EQ(bombs[0].kind, c.kind);
        EXPECT_EQ(bomb_clock, c.clock + 1);
        const int x = bombs[0].x;
        int y = bombs[0].y;
        discard_queue();
        for (int move = 0; move < 4; ++move) {
            std::vector<std::string> expected = {fill_text(x - 1, y, 3, 8, 0)};
            for (const std::string& s : missile_text(x - 1, y + 3, c.frames[move])) {
                expected.push_back(s);
            }
            update_bombs();
            EXPECT_EQ(take_queue_text(), expected) << "kind " << c.kind << " move " << move;
            y += 3;
            EXPECT_EQ(bombs[0].y, y);
            EXPECT_EQ(bombs[0].frame, move + 1);
        }
        // first drawn 3 rows below its start (the alien's y + 11), then 3 rows lower a move
        EXPECT_EQ(y, formation[slot_of(0, 20)].y + 8 + 12);
        EXPECT_EQ(bomb_clock, c.clock + 5);
    }
}

// The cannon takes columns player_x + 1 .. player_x + 12, tested after the move and before the
// end of the fall; shielded or exploding, it lets bombs through.
TEST_F(Bombs, CannonRowAndEndOfFall) {
    struct Case {
        const char* what;
        int dx;        // bomb x - player_x
        int y_after;   // bomb top after the move
        int respawn;
        int exploding;
        bool hit;
        bool drawn;
    };
    const int top = CANNON_Y - 8;  // a bomb top from which y + 8 reaches the cannon row
    const Case cases[] = {
        {"left edge column", 0, top, 0, 0, false, true},
        {"first hit column", 1, top, 0, 0, true, false},
        {"last hit column", 12, top, 0, 0, true, false},
        {"past the cannon", 13, top, 0, 0, false, true},
        {"one row short", 6, top - 1, 0, 0, false, true},
        {"on the move that ends the fall", 6, CANNON_Y + 1, 0, 0, true, false},
        {"at the floor", 30, CANNON_Y, 0, 0, false, true},
        {"below the floor", 30, CANNON_Y + 1, 0, 0, false, false},
        {"shielded", 6, top, 1, 0, false, true},
        {"exploding", 6, top, 0, 5, false, true},
        {"shielded, past the floor", 6, CANNON_Y + 2, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        respawn_timer = c.respawn;
        player_explosion_timer = c.exploding;
        voices_clear();
        const int x = player_x + c.dx;
        put_bomb(9, x, c.y_after - 3, 2, 0);
        std::vector<std::string> expected = {fill_text(x - 1, c.y_after - 3, 3, 8, 0)};
        if (c.drawn) {
            for (const std::string& s : missile_text(x - 1, c.y_after, 5)) expected.push_back(s);
        }
        update_bombs();
        EXPECT_EQ(take_queue_text(), expected) << c.what;
        EXPECT_EQ(player_explosion_timer, c.hit ? 90 : c.exploding) << c.what;
        EXPECT_EQ(sound_on(0), c.hit ? SND_PLAYER_HIT : -1) << c.what;
        EXPECT_EQ(bombs[9].kind, c.drawn ? 2 : 0) << c.what;
    }
}

// The point just under the bomb meets the bunkers: the block breaks and the bomb ends there.
TEST_F(Bombs, BunkerStopsTheBomb) {
    const int i = BLOCKS_PER_ROW + 6 * 2 + 3;  // bottom row, bunker 2, column 3
    const BunkerBlock b = bunker_blocks[i];
    const int x = b.x + 1;
    put_bomb(0, x, SCREEN_H - 48 - 11, 1, 0);  // after the move it probes SCREEN_H - 48
    put_bomb(1, x + 56, SCREEN_H - 49 - 11, 1, 0);  // SCREEN_H - 49 still tests the top row
    update_bombs();
    EXPECT_EQ(bunker_blocks[i].alive, 0);
    EXPECT_EQ(bunker_blocks[i - BLOCKS_PER_ROW].alive, 1);
    EXPECT_EQ(bunker_blocks[i + 6 - BLOCKS_PER_ROW].alive, 0);
    EXPECT_EQ(bunker_blocks[i + 6].alive, 1);
    EXPECT_EQ(bombs[0].kind, 0);
    EXPECT_EQ(bombs[1].kind, 0);
    const std::vector<std::string> drawn = take_queue_text();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], fill_text(x - 1, SCREEN_H - 59, 3, 8, 0));
    EXPECT_EQ(drawn[1], fill_text(b.x, b.y, 4, 8, 0));
}

}  // namespace
