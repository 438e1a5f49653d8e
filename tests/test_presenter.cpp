// The draw queue and the presenter: capacity, painting order, clipping, pace.
#include <gtest/gtest.h>

#include <SDL.h>

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "support/fake_clock.hpp"
#include "support/lock_seams.hpp"
#include "support/test_support.hpp"

namespace {

// Opaque pixels with the top byte at full alpha. They equal grey_pixel(0) and grey_pixel(255), so
// fills of level 0 and 255 can be checked against them.
constexpr std::uint32_t BLACK = 0xFF000000u;
constexpr std::uint32_t WHITE = 0xFFFFFFFFu;

// Each test starts with an empty queue, a black window and no recorded waits.
class Presenter : public ::testing::Test {
protected:
    void SetUp() override {
        reset_screen();
        // Must follow reset_screen(), which switches presenting off; the other way round,
        // present_frame() would return DRAW_DISABLED.
        present_enabled = 1;
        fake_delay_reset();
    }
    void TearDown() override { present_enabled = 0; }
};

TEST(GreyPixel, AllThreeChannelsCarryTheLevel) {
    EXPECT_EQ(grey_pixel(0), 0xFF000000u);
    EXPECT_EQ(grey_pixel(128), 0xFF808080u);
    // 150 is 0x96, repeated in the three colour bytes.
    EXPECT_EQ(grey_pixel(150), 0xFF969696u);
    EXPECT_EQ(grey_pixel(255), 0xFFFFFFFFu);
}

TEST_F(Presenter, HoldsAtMost3071AndPaintsThemOldestFirst) {
    // The ring takes one command fewer than its length. The level is i cut to eight bits, so pixel
    // 0 gets 2900 as 84 and then 3000 as 184; painting in the wrong order would leave a different
    // grey.
    for (int i = 0; i < DRAW_QUEUE_LEN - 1; ++i) {
        ASSERT_EQ(push_fill(static_cast<std::int16_t>(i % 100), 0, 1, 1, static_cast<std::uint8_t>(i)),
                  DRAW_QUEUED)
            << i;
    }
    EXPECT_EQ(draw_queue.pending, DRAW_QUEUE_LEN - 1);
    // Fills and sprites share the one capacity, and a refused push leaves the pending count as it
    // was.
    EXPECT_EQ(push_fill(0, 0, 1, 1, 255), DRAW_QUEUE_FULL);
    EXPECT_EQ(push_sprite(0, 0, 1, 1, nullptr), DRAW_QUEUE_FULL);
    EXPECT_EQ(draw_queue.pending, DRAW_QUEUE_LEN - 1);

    flush_draws();
    EXPECT_EQ(draw_queue.pending, 0);
    // Pixel 0 was written last by command 3000 (3000 % 100 == 0), the newest for that pixel.
    EXPECT_EQ(window_pixel(0, 0), grey_pixel(static_cast<std::uint8_t>(3000)));
    EXPECT_EQ(window_pixel(70, 0), grey_pixel(static_cast<std::uint8_t>(3070)));
    // The flush has freed the slots, so a push is accepted again.
    EXPECT_EQ(push_fill(0, 0, 1, 1, 0), DRAW_QUEUED);
}

TEST_F(Presenter, LaterCommandsPaintOverEarlierOnes) {
    // The bytes run row by row: the second lands on (11, 10), the third on (10, 11).
    static const std::uint8_t chequer[4] = {0, 255, 255, 0};
    push_sprite(10, 10, 2, 2, chequer);
    flush_draws();
    EXPECT_EQ(window_pixel(10, 10), BLACK);
    EXPECT_EQ(window_pixel(11, 10), WHITE);
    EXPECT_EQ(window_pixel(10, 11), WHITE);
    EXPECT_EQ(window_pixel(11, 11), BLACK);

    push_sprite(10, 10, 2, 2, chequer);
    push_fill(10, 10, 2, 2, 0);
    flush_draws();
    // This pixel is white in the sprite, so black here can only come from the fill; (10, 10) would
    // be black either way.
    EXPECT_EQ(window_pixel(11, 10), BLACK) << "the black fill pushed last hides the sprite";
}

TEST_F(Presenter, EmptyRectanglesTakeASlotAndPaintNothing) {
    // A zero or negative side makes a rectangle empty, yet each one still counts against the
    // queue's capacity until it is flushed.
    push_fill(5, 5, 0, 8, 255);
    push_fill(5, 5, 8, 0, 255);
    push_fill(5, 5, -3, 8, 255);
    EXPECT_EQ(draw_queue.pending, 3);
    flush_draws();
    EXPECT_EQ(window_pixel(5, 5), BLACK);
}

struct ClipCase {
    const char* side;
    int x, y, w, h;
    int inside_x, inside_y;  // a pixel the clipped rectangle still covers
};

TEST_F(Presenter, RectanglesLeavingTheWindowAreClippedOnEverySide) {
    // The left case covers columns -5 to 4, so column 0 stays painted; the right case keeps just
    // the window's last three columns.
    const ClipCase cases[] = {
        {"left", -5, 100, 10, 4, 0, 100},
        {"top", 100, -5, 4, 10, 100, 0},
        {"right", SCREEN_W - 3, 100, 10, 4, SCREEN_W - 1, 100},
        {"bottom", 100, SCREEN_H - 3, 4, 10, 100, SCREEN_H - 1},
        {"all four", -20, -20, SCREEN_W + 40, SCREEN_H + 40, SCREEN_W / 2, SCREEN_H / 2},
    };
    for (const ClipCase& c : cases) {
        // This also switches presenting off, which does not matter here: flush_draws() paints
        // whatever present_enabled says.
        reset_screen();
        push_fill(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
                  static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h), 255);
        flush_draws();
        EXPECT_EQ(window_pixel(c.inside_x, c.inside_y), WHITE) << c.side;
    }
    // Wholly outside: nothing painted, nothing broken.
    reset_screen();
    push_fill(-50, -50, 10, 10, 255);
    push_fill(SCREEN_W, SCREEN_H, 10, 10, 255);
    flush_draws();
    EXPECT_EQ(window_pixel(0, 0), BLACK);
    EXPECT_EQ(window_pixel(SCREEN_W - 1, SCREEN_H - 1), BLACK);
}

TEST_F(Presenter, ClippedSpritesKeepTheirPicturesInPlace) {
    // A 3 x 3 picture with a distinct grey in each pixel, hanging off the top-left corner.
    static const std::uint8_t picture[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Clipping must skip source pixels too. The first row and column fall outside, so (0, 0) shows
    // picture[1 * 3 + 1], which is 50.
    push_sprite(-1, -1, 3, 3, picture);
    flush_draws();
    EXPECT_EQ(window_pixel(0, 0), grey_pixel(50));
    EXPECT_EQ(window_pixel(1, 0), grey_pixel(60));
    EXPECT_EQ(window_pixel(0, 1), grey_pixel(80));
    EXPECT_EQ(window_pixel(1, 1), grey_pixel(90));

    push_sprite(static_cast<std::int16_t>(SCREEN_W - 1), static_cast<std::int16_t>(SCREEN_H - 2), 3,
                3, picture);
    flush_draws();
    EXPECT_EQ(window_pixel(SCREEN_W - 1, SCREEN_H - 2), grey_pixel(10));
    // One column is visible, but the source still advances by the full width of 3: the second row
    // starts at picture[3], 40. Stepping by the clipped width would show 20.
    EXPECT_EQ(window_pixel(SCREEN_W - 1, SCREEN_H - 1), grey_pixel(40));
}

TEST_F(Presenter, ResetScreenBlacksOutAndRestartsTheRingAtSlotOne) {
    push_fill(0, 0, 50, 50, 255);
    flush_draws();
    push_fill(0, 0, 50, 50, 200);  // queued, never painted
    reset_screen();
    EXPECT_EQ(present_enabled, 0);
    // Equal indices with nothing pending mean an empty ring; the unpainted fill is dropped, not
    // drawn.
    EXPECT_EQ(draw_queue.read_index, 1);
    EXPECT_EQ(draw_queue.write_index, 1);
    EXPECT_EQ(draw_queue.pending, 0);
    EXPECT_EQ(window_pixel(10, 10), BLACK);
    EXPECT_EQ(window_pixel(SCREEN_W - 1, SCREEN_H - 1), BLACK);
}

TEST_F(Presenter, DisabledPresentingDoesNothing) {
    present_enabled = 0;
    push_fill(0, 0, 4, 4, 255);
    const std::uint32_t last = last_present_ticks;
    // With 3 ms elapsed an enabled frame would wait 13 ms, so zero delay calls show that the
    // pacing is skipped as well.
    fake_clock_set(last + 3);
    EXPECT_EQ(present_frame(), DRAW_DISABLED);
    EXPECT_EQ(draw_queue.pending, 1);
    EXPECT_EQ(last_present_ticks, last);
    EXPECT_EQ(fake_delay_calls(), 0);
    EXPECT_EQ(window_pixel(0, 0), BLACK);
}

TEST_F(Presenter, PresentingPaintsTheQueue) {
    push_fill(0, 0, 4, 4, 255);
    EXPECT_EQ(present_frame(), DRAW_QUEUED);
    EXPECT_EQ(draw_queue.pending, 0);
    EXPECT_EQ(window_pixel(3, 3), WHITE);
}

// A surface that says it must be locked is painted only under the lock; when the lock is
// refused the frame is lost: nothing painted, the queue emptied all the same.
TEST_F(Presenter, SurfaceThatMustBeLockedIsPaintedOnlyUnderTheLock) {
    struct Case {
        SurfaceLockMode mode;
        std::uint32_t pixel;  // what the fill leaves at (5, 5)
        int unlocks;
    };
    const Case cases[] = {{SURFACE_LOCK_PRETEND_OK, WHITE, 1}, {SURFACE_LOCK_PRETEND_FAIL, BLACK, 0}};
    const Uint32 flags = screen_surface->flags;
    for (const Case& c : cases) {
        reset_screen();
        // Needed again in each round because reset_screen() has just cleared it.
        present_enabled = 1;
        // SDL_MUSTLOCK tests this flag, so setting it sends an ordinary software surface down the
        // locking path.
        screen_surface->flags |= SDL_RLEACCEL;  // claims to need the lock
        ASSERT_TRUE(SDL_MUSTLOCK(screen_surface));
        surface_lock_mode(c.mode);
        push_fill(0, 0, 10, 10, 255);
        EXPECT_EQ(present_frame(), DRAW_QUEUED);
        screen_surface->flags = flags;
        EXPECT_EQ(surface_lock_calls(), 1);
        // A refused lock must not be followed by an unlock.
        EXPECT_EQ(surface_unlock_calls(), c.unlocks);
        surface_lock_mode(SURFACE_LOCK_REAL);
        EXPECT_EQ(draw_queue.pending, 0);
        EXPECT_EQ(window_pixel(5, 5), c.pixel);
    }
    // The next frame paints again.
    push_fill(0, 0, 10, 10, 255);
    present_frame();
    EXPECT_EQ(window_pixel(5, 5), WHITE);
}

struct PaceCase {
    std::uint32_t elapsed;
    std::uint32_t wait;
};

// Ticks count whole milliseconds: a frame that ends within the tick of the previous one has
// elapsed 0 and must still wait out the whole frame.
TEST_F(Presenter, FramesAreAtLeast16msApart) {
    const PaceCase cases[] = {{0, 16}, {1, 15}, {5, 11}, {15, 1}, {16, 0}, {40, 0}};
    for (const PaceCase& c : cases) {
        fake_clock_set(100000);
        // With 5 ms elapsed this is 99995: the frame waits 11 ms, and the fake clock, moved on by
        // the delay, gives 100011 as the new present time.
        last_present_ticks = 100000 - c.elapsed;
        fake_delay_reset();
        present_frame();
        EXPECT_EQ(fake_delay_total(), c.wait) << "elapsed " << c.elapsed;
        // A frame that is already late makes no delay call at all, not even one of 0 ms.
        EXPECT_EQ(fake_delay_calls(), c.wait > 0 ? 1 : 0) << "elapsed " << c.elapsed;
        EXPECT_EQ(last_present_ticks, 100000 + c.wait) << "the time is read after the wait";
    }
}

TEST_F(Presenter, TheTickCounterWrapDoesNoHarm) {
    // Unsigned subtraction carries across the wrap: 0 - 0xFFFFFFFB is 5, leaving 11 ms to wait.
    last_present_ticks = 0xFFFFFFFFu - 4;  // 5 ms before the wrap
    fake_clock_set(0);                    // now 5 ms later, past the wrap
    present_frame();
    EXPECT_EQ(fake_delay_total(), 11u);
    EXPECT_EQ(last_present_ticks, 11u);
}

TEST(FrameWait, FollowsTheElapsedTime) {
    EXPECT_EQ(frame_wait_ms(0), 16u);
    EXPECT_EQ(frame_wait_ms(15), 1u);
    EXPECT_EQ(frame_wait_ms(16), 0u);
    // The elapsed time must be compared with 16 before subtracting: in 32 unsigned bits, 16 -
    // 0xFFFFFFFF would wrap round to a wait of 17.
    EXPECT_EQ(frame_wait_ms(0xFFFFFFFFu), 0u);
}

}  // namespace
