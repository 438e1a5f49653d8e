// Input: keys, joystick buttons and axes folded into the pad words, and the quit request.
#include <gtest/gtest.h>

#include <SDL.h>

#include "input/input.hpp"
#include "support/fake_devices.hpp"
#include "support/test_support.hpp"

namespace {

// Queues key, joystick and quit events, or changes the state SDL reports without an event, then
// runs poll_input and checks the pad words and the quit request. Events queued before one poll are
// folded in their order, so a press and its release in the same poll leave the bit clear. The
// later tests change the reported state alone: that can clear a button bit but not set one, while
// the axis word follows it both ways. Pads outlive a test, so everything is let go before and
// after each.
class Input : public ::testing::Test {
protected:
    void SetUp() override { release_all_input(); }
    void TearDown() override {
        release_all_input();
        // One test shrinks the key table to nothing; without this, the tests after it would run
        // with no key in SDL's reach, and a lost key release would go unnoticed.
        fake_key_table_size(SDLK_LAST);
    }
};

struct KeyCase {
    // A bit of 0 marks a key that must leave the pad untouched.
    int key;
    std::uint32_t bit;
};

TEST_F(Input, EachKeySetsItsBitWhileHeld) {
    const KeyCase cases[] = {
        {SDLK_UP, PAD_UP},       {SDLK_DOWN, PAD_DOWN}, {SDLK_LEFT, PAD_LEFT},
        {SDLK_RIGHT, PAD_RIGHT}, {SDLK_z, PAD_FIRE},    {SDLK_SPACE, PAD_FIRE},
        {SDLK_x, PAD_ACTION_2},  {SDLK_c, PAD_ACTION_3}, {SDLK_v, PAD_ACTION_4},
        {SDLK_a, 0},             {SDLK_RETURN, 0},      {SDLK_LSHIFT, 0},
    };
    for (const KeyCase& c : cases) {
        push_key(c.key, true);
        poll_input();
        EXPECT_EQ(player_buttons(), c.bit) << "key " << c.key;
        EXPECT_EQ(pad_state(1).buttons, 0u) << "keys never reach pad 1";
        // Each key is let go before the next goes down, because the check compares the whole word:
        // a bit left over would fail the next case.
        push_key(c.key, false);
        poll_input();
        EXPECT_EQ(player_buttons(), 0u) << "key " << c.key;
    }
}

TEST_F(Input, EachJoystickButtonSetsItsBitOnItsPad) {
    // Indexed by button number, so the order is the mapping itself: button 1 fires, button 7 is
    // left. Buttons 10 and 11 lie past the mapping and must set nothing.
    const std::uint32_t bits[] = {PAD_ACTION_3, PAD_FIRE, PAD_ACTION_2, PAD_ACTION_4,
                                  PAD_ACTION_5, PAD_ACTION_6, PAD_DOWN, PAD_LEFT,
                                  PAD_UP, PAD_RIGHT, 0, 0};
    for (int pad = 0; pad < MAX_PADS; ++pad) {
        for (int b = 0; b < 12; ++b) {
            push_joy_button(pad, b, true);
            poll_input();
            EXPECT_EQ(pad_state(pad).buttons, bits[b]) << "pad " << pad << " button " << b;
            push_joy_button(pad, b, false);
            poll_input();
            EXPECT_EQ(pad_state(pad).buttons, 0u);
        }
    }
}

TEST_F(Input, ZAndSpaceShareOneBit) {
    push_key(SDLK_z, true);
    push_key(SDLK_SPACE, true);
    push_key(SDLK_SPACE, false);
    poll_input();
    EXPECT_EQ(player_buttons() & PAD_FIRE, 0u) << "releasing either clears the shared bit";
    // Z goes down again with no release in between; the event alone sets the bit, whatever the
    // key's earlier state.
    push_key(SDLK_z, true);
    poll_input();
    EXPECT_NE(player_buttons() & PAD_FIRE, 0u);
}

// Both devices write the same bit of pad 0's buttons word, so the last event wins: the button's
// release clears fire although Z is still down.
TEST_F(Input, AKeyAndAButtonShareOneBit) {
    push_key(SDLK_z, true);
    push_joy_button(0, 1, true);
    push_joy_button(0, 1, false);
    poll_input();
    EXPECT_EQ(player_buttons() & PAD_FIRE, 0u);
}

// player_buttons joins pad 0's buttons and axis words. The key's release clears left in the first,
// the stick's left stays in the second, and the joined result is still left; the second half swaps
// the roles.
TEST_F(Input, KeyAndStickEachHoldLeftOnTheirOwnWord) {
    push_key(SDLK_LEFT, true);
    push_joy_axis(0, 0, -32768);
    push_key(SDLK_LEFT, false);
    poll_input();
    EXPECT_EQ(player_buttons(), PAD_LEFT) << "the stick still holds it";
    push_key(SDLK_LEFT, true);
    push_joy_axis(0, 0, 0);
    poll_input();
    EXPECT_EQ(player_buttons(), PAD_LEFT) << "the key still holds it";
}

struct AxisCase {
    int axis;
    int value;
    std::uint32_t bits;
};

TEST_F(Input, AxesSetDirectionsOnlyStrictlyBeyondTheThreshold) {
    // Values one apart pin the boundary on both sides: 20000 gives nothing, 20001 gives right.
    // Axes past the first two set no bits even at full deflection.
    const AxisCase cases[] = {
        {0, -20000, 0},        {0, -20001, PAD_LEFT}, {0, 20000, 0},
        {0, 20001, PAD_RIGHT}, {0, -32768, PAD_LEFT}, {0, 32767, PAD_RIGHT},
        {1, -20000, 0},        {1, -20001, PAD_UP},   {1, 20000, 0},
        {1, 20001, PAD_DOWN},  {2, 32767, 0},         {3, -32768, 0},
    };
    for (const AxisCase& c : cases) {
        push_joy_axis(0, c.axis, c.value);
        poll_input();
        EXPECT_EQ(pad_state(0).axis, c.bits) << "axis " << c.axis << " value " << c.value;
        // Centred before the next case, since an axis leaves the other's bits alone: right from
        // the last case of axis 0 would otherwise show up beside up in the cases of axis 1.
        push_joy_axis(0, c.axis, 0);
        poll_input();
    }
}

// The word goes from up to up and left, then to up and right. No centre event comes between, so
// setting right must itself clear left.
TEST_F(Input, AnAxisReplacesOnlyItsOwnTwoBits) {
    push_joy_axis(0, 1, -30000);  // up
    push_joy_axis(0, 0, -30000);  // left
    push_joy_axis(0, 0, 30000);   // straight over to the right, in the same poll
    poll_input();
    EXPECT_EQ(pad_state(0).axis, PAD_UP | PAD_RIGHT);
}

TEST_F(Input, JoysticksFromIndexTwoOnAreIgnored) {
    // 2 is the first index past the pads, 255 the largest the event's byte can hold.
    for (int index : {2, 3, 255}) {
        push_joy_button(index, 1, true);
        push_joy_axis(index, 0, 32767);
    }
    poll_input();
    EXPECT_EQ(pad_state(0).buttons | pad_state(0).axis | pad_state(1).buttons |
                  pad_state(1).axis,
              0u);
}

TEST_F(Input, SecondPadIsSeparateFromThePlayer) {
    push_joy_button(1, 1, true);
    push_joy_axis(1, 0, -32768);
    poll_input();
    EXPECT_EQ(pad_state(1).buttons, PAD_FIRE);
    EXPECT_EQ(pad_state(1).axis, PAD_LEFT);
    EXPECT_EQ(player_buttons(), 0u) << "the game reads pad 0 only";
}

TEST_F(Input, QuitKeysAndTheQuitEventRequestQuittingForOnePoll) {
    for (int key : {SDLK_ESCAPE, SDLK_q}) {
        // The key-down makes the request, and the release that follows it in the queue must not
        // withdraw it.
        push_key(key, true);
        push_key(key, false);  // pressed and released within the same poll
        poll_input();
        EXPECT_EQ(quit_requested(), 1) << "key " << key;
        EXPECT_EQ(player_buttons(), 0u);
        poll_input();
        EXPECT_EQ(quit_requested(), 0) << "the request lives for one poll";
    }
    push_quit();
    poll_input();
    EXPECT_EQ(quit_requested(), 1);
    push_key(SDLK_q, false);  // a release alone asks nothing
    poll_input();
    EXPECT_EQ(quit_requested(), 0);
}

// ---------------------------------------------------------------------------------------------
// Events the full queue dropped: SDL's key table and joystick state settle the pads
// ---------------------------------------------------------------------------------------------

// How a bit's source is held and let go, the release going unseen.
struct LostRelease {
    const char* name;
    // Plain function pointers, so the lambdas in the table can't capture anything.
    void (*hold)();    // pressed, with its event
    void (*let_go)();  // released in SDL's state only, its event lost
    // The pad's whole buttons word while the source is held, not just one bit of it.
    std::uint32_t bit;
    int pad;
};

const LostRelease LOST_RELEASES[] = {
    {"Right arrow", [] { push_key(SDLK_RIGHT, true); }, [] { fake_key_state(SDLK_RIGHT, false); },
     PAD_RIGHT, 0},
    {"Z", [] { push_key(SDLK_z, true); }, [] { fake_key_state(SDLK_z, false); }, PAD_FIRE, 0},
    {"Space", [] { push_key(SDLK_SPACE, true); }, [] { fake_key_state(SDLK_SPACE, false); },
     PAD_FIRE, 0},
    {"X", [] { push_key(SDLK_x, true); }, [] { fake_key_state(SDLK_x, false); }, PAD_ACTION_2, 0},
    {"button 1", [] { push_joy_button(0, 1, true); }, [] { fake_joy_button_state(0, 1, false); },
     PAD_FIRE, 0},
    {"button 9", [] { push_joy_button(0, 9, true); }, [] { fake_joy_button_state(0, 9, false); },
     PAD_RIGHT, 0},
    {"second pad's button 0", [] { push_joy_button(1, 0, true); },
     [] { fake_joy_button_state(1, 0, false); }, PAD_ACTION_3, 1},
};

// Let go in a later poll, and in the same poll as the press: there the key-down is still in the
// queue while SDL's state already shows the key up, so the settling must come after the events.
TEST_F(Input, AReleaseTheQueueDroppedStillLetsGo) {
    for (const LostRelease& c : LOST_RELEASES) {
        c.hold();
        poll_input();
        EXPECT_EQ(pad_state(c.pad).buttons, c.bit) << c.name;
        c.let_go();
        poll_input();
        EXPECT_EQ(pad_state(c.pad).buttons, 0u) << c.name << " stuck";

        c.hold();
        c.let_go();
        poll_input();
        EXPECT_EQ(pad_state(c.pad).buttons, 0u) << c.name << " stuck within one poll";
    }
}

TEST_F(Input, ABitStaysWhileAnyOfItsSourcesIsDown) {
    push_key(SDLK_LEFT, true);
    // Unlike the stick, this button shares the buttons word with the arrow key, so one bit has two
    // sources and may go only when both are up.
    push_joy_button(0, 7, true);  // the joystick's left
    poll_input();
    fake_joy_button_state(0, 7, false);
    poll_input();
    EXPECT_EQ(player_buttons(), PAD_LEFT) << "the arrow still holds it";
    fake_key_state(SDLK_LEFT, false);
    poll_input();
    EXPECT_EQ(player_buttons(), 0u);
}

TEST_F(Input, AKeyDownWhoseEventWasDroppedSetsNothing) {
    fake_key_state(SDLK_z, true);
    fake_joy_button_state(0, 1, true);
    poll_input();
    EXPECT_EQ(player_buttons(), 0u) << "bits are set by events alone";
}

// Z and Space both held in SDL's table: the release of Space clears fire, and fire does not
// come back from Z's held state, only from Z's next key-down event.
TEST_F(Input, ZStillHeldDoesNotBringFireBackAfterSpaceIsLetGo) {
    push_key(SDLK_z, true);
    push_key(SDLK_SPACE, true);
    poll_input();
    push_key(SDLK_SPACE, false);
    poll_input();
    // This poll has no events, only the check against SDL's state, where Z is still down; that
    // must not set fire again.
    poll_input();
    EXPECT_EQ(player_buttons() & PAD_FIRE, 0u);
}

// A key table that does not reach a key's symbol, or no table at all: the key's own events hold
// its bit, and its release still lets go.
TEST_F(Input, AKeyBeyondSDLsKeyTableKeepsWhatItsEventsSaid) {
    for (int table_size : {0, -1}) {
        fake_key_table_size(table_size);
        push_key(SDLK_RIGHT, true);
        push_key(SDLK_z, true);
        poll_input();
        poll_input();
        EXPECT_EQ(player_buttons(), PAD_RIGHT | PAD_FIRE) << "table of " << table_size;
        push_key(SDLK_RIGHT, false);
        poll_input();
        EXPECT_EQ(player_buttons(), PAD_FIRE) << "table of " << table_size;
        push_key(SDLK_z, false);
        poll_input();
    }
}

// The stick bits change with axis events; the settling only lets go of a direction whose stick
// SDL shows back inside the threshold, or over on the other side.
struct StickCase {
    const char* name;
    int event_value;  // an axis event on pad 0's axis 0 first, or none (NO_EVENT)
    int now;          // where SDL's state shows the stick at the poll
    std::uint32_t bits;
};
constexpr int NO_EVENT = 1 << 20;

const StickCase STICK_CASES[] = {
    {"pushed right and still there", 32767, 32767, PAD_RIGHT},
    {"pushed right, back in the middle unseen", 32767, 0, 0},
    {"pushed right, at the threshold unseen", 32767, 20000, 0},
    {"pushed right, over to the left unseen", 32767, -32768, 0},
    {"pushed left unseen", NO_EVENT, -32768, 0},
};

TEST_F(Input, TheSettlingLetsGoOfAStickDirectionButNeverSetsOne) {
    for (const StickCase& c : STICK_CASES) {
        if (c.event_value != NO_EVENT) push_joy_axis(0, 0, c.event_value);
        fake_joy_axis_state(0, 0, c.now);
        poll_input();
        EXPECT_EQ(pad_state(0).axis, c.bits) << c.name;
        push_joy_axis(0, 0, 0);
        poll_input();
    }
    push_joy_axis(1, 1, -32768);
    poll_input();
    fake_joy_axis_state(0, 1, -32768);
    fake_joy_axis_state(1, 1, 0);
    poll_input();
    EXPECT_EQ(pad_state(0).axis | pad_state(1).axis, 0u) << "each pad settles on its own stick";
}

// A stick that rests off centre as the joystick opens (SDL2 records where it stands then)
// moves nothing until it moves.
TEST_F(Input, AStickRestingOffCentreAtOpenMovesNothing) {
    close_joysticks();
    fake_joy_axis_state(0, 0, 32767);
    fake_joy_axis_state(0, 1, -32768);
    open_joysticks();
    poll_input();
    EXPECT_EQ(player_buttons(), 0u);
    push_joy_axis(0, 0, -32768);
    poll_input();
    EXPECT_EQ(player_buttons(), PAD_LEFT) << "its first move counts";
}

}  // namespace
