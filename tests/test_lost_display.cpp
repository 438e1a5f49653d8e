// The lost-display probe against a compositor's socket of the test's own (tests/lib/
// fake_wayland.hpp) in each state a compositor can be in when the game's Wayland connection
// breaks: still there and answering, on its way out, gone, or hung.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/lost_display.hpp"
#include "fake_wayland.hpp"

namespace {

// Sets environment variables for one test and puts the old values back after it.
class EnvironmentFor {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentFor() {
        for (auto s = saved_.rbegin(); s != saved_.rend(); ++s) {
            if (s->had) {
                setenv(s->name.c_str(), s->value.c_str(), 1);
            } else {
                unsetenv(s->name.c_str());
            }
        }
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

class LostDisplay : public ::testing::Test {
protected:
    void start(CompositorState state) {
        ASSERT_TRUE(compositor_start(&compositor, state));
        env.set("XDG_RUNTIME_DIR", compositor.runtime_dir.c_str());
        env.set("WAYLAND_DISPLAY", compositor.display.c_str());
        env.set("WAYLAND_SOCKET", nullptr);
    }
    void TearDown() override { compositor_stop(&compositor); }

    FakeCompositor compositor;
    EnvironmentFor env;
};

struct StateCase {
    const char* name;
    CompositorState state;
    int lost;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class CompositorIn : public LostDisplay, public ::testing::WithParamInterface<StateCase> {};

// Only a compositor that takes a connection and answers its sync is still there. A hung one
// is slow to answer, not gone: the quit is taken for the player's after the probe's wait.
TEST_P(CompositorIn, IsTakenForGoneOnlyWhenItCannotAnswer) {
    ASSERT_NO_FATAL_FAILURE(start(GetParam().state));
    EXPECT_EQ(wayland_compositor_gone(), GetParam().lost);
}

INSTANTIATE_TEST_SUITE_P(
    LostDisplay, CompositorIn,
    ::testing::Values(StateCase{"Answering", CompositorState::ANSWERS, 0},
                      StateCase{"ClosingOnTheFirstRequest", CompositorState::CLOSES_ON_REQUEST, 1},
                      StateCase{"ClosingAtOnce", CompositorState::CLOSES_AT_ONCE, 1},
                      StateCase{"GoneWithItsSocketLeft", CompositorState::GONE, 1},
                      StateCase{"Hung", CompositorState::NEVER_ANSWERS, 0}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(LostDisplay, TheSyncIsAWellFormedRequestThatTheCompositorAnswers) {
    ASSERT_NO_FATAL_FAILURE(start(CompositorState::ANSWERS));
    EXPECT_EQ(wayland_compositor_gone(), 0);
    EXPECT_EQ(compositor.syncs_answered, 1);
}

TEST_F(LostDisplay, AnAbsoluteDisplayPathNeedsNoRuntimeFolder) {
    ASSERT_NO_FATAL_FAILURE(start(CompositorState::CLOSES_AT_ONCE));
    const std::string path = compositor.runtime_dir + "/" + compositor.display;
    env.set("WAYLAND_DISPLAY", path.c_str());
    env.set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(wayland_compositor_gone(), 1);
}

TEST_F(LostDisplay, WithoutASocketNameTheDefaultWayland0IsAsked) {
    ASSERT_NO_FATAL_FAILURE(start(CompositorState::ANSWERS));
    env.set("WAYLAND_DISPLAY", "");
    EXPECT_EQ(wayland_compositor_gone(), 1) << "no wayland-0 in the runtime folder";
}

// Nothing to ask: the game's connection was handed to it, or there is no folder to look in,
// or the name does not fit a socket's address. The quit is then the player's.
TEST_F(LostDisplay, WithNothingToAskTheQuitIsThePlayers) {
    ASSERT_NO_FATAL_FAILURE(start(CompositorState::GONE));
    {
        EnvironmentFor handed;
        handed.set("WAYLAND_SOCKET", "3");
        EXPECT_EQ(wayland_compositor_gone(), 0);
    }
    {
        EnvironmentFor no_folder;
        no_folder.set("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(wayland_compositor_gone(), 0);
    }
    {
        EnvironmentFor too_long;
        too_long.set("WAYLAND_DISPLAY", std::string(200, 'w').c_str());
        EXPECT_EQ(wayland_compositor_gone(), 0);
    }
}

// The unit suites run on the dummy video driver: a compositor that is gone behind the
// environment is not the game's display.
TEST_F(LostDisplay, OnADriverOtherThanWaylandNoCompositorIsAsked) {
    ASSERT_NO_FATAL_FAILURE(start(CompositorState::GONE));
    EXPECT_EQ(display_lost(), 0);
}

}  // namespace
