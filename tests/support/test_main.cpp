// Every unit suite runs against the real SDL 1.2 with its dummy video and audio drivers, on the
// test clock of fake_clock.cpp. The window is opened once for the whole program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/presenter.hpp"
#include "display/video_start.hpp"
#include "input/input.hpp"

namespace {

class SdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(video_init(), 0);
        open_joysticks();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SdlEnvironment);
    return RUN_ALL_TESTS();
}
