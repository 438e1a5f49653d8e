// The watch on the compositor's connection: finding the game's own connection among its
// sockets, and telling a hung-up connection from a live one, on real sockets in a folder of
// the test's own that stands in for XDG_RUNTIME_DIR.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/lost_display.hpp"

namespace {

// A runtime folder with listening sockets in it, and the environment pointed at it; both are
// taken back at the end.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mizl-watch-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime = dir;
        setenv("XDG_RUNTIME_DIR", dir, 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        for (int fd : fds) close(fd);
        for (const std::string& path : paths) unlink(path.c_str());
        rmdir(runtime.c_str());
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("WAYLAND_DISPLAY");
    }
    static sockaddr_un address_of(const std::string& path) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        return a;
    }
    int own(int fd) {
        fds.push_back(fd);
        return fd;
    }
    // A socket listening at runtime/name.
    void listen_at(const std::string& name) {
        const std::string path = runtime + "/" + name;
        const int fd = own(socket(AF_UNIX, SOCK_STREAM, 0));
        const sockaddr_un a = address_of(path);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        paths.push_back(path);
        ASSERT_EQ(listen(fd, 4), 0);
    }
    // A connection of this process to runtime/name.
    int connect_to(const std::string& name) {
        const int fd = own(socket(AF_UNIX, SOCK_STREAM, 0));
        const sockaddr_un a = address_of(runtime + "/" + name);
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    std::string runtime;
    std::vector<int> fds;
    std::vector<std::string> paths;
};

TEST_F(RuntimeDir, TheWatchFindsTheConnectionToTheCompositorNamed) {
    listen_at("wayland-0");
    listen_at("wayland-mizl");
    listen_at("other-server");
    const int other = connect_to("other-server");
    const int first = connect_to("wayland-0");
    const int named = connect_to("wayland-mizl");
    ASSERT_NE(other, -1);
    EXPECT_EQ(connection_to_compositor(), first) << "wayland-0 when WAYLAND_DISPLAY is unset";
    setenv("WAYLAND_DISPLAY", "wayland-mizl", 1);
    EXPECT_EQ(connection_to_compositor(), named);
    setenv("WAYLAND_DISPLAY", (runtime + "/wayland-mizl").c_str(), 1);
    EXPECT_EQ(connection_to_compositor(), named) << "WAYLAND_DISPLAY as a path";
    setenv("WAYLAND_DISPLAY", "wayland-gone", 1);
    EXPECT_EQ(connection_to_compositor(), -1);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(connection_to_compositor(), -1) << "no runtime folder, nothing to name";
}

TEST(ConnectionHungUp, OnlyWhenTheFarEndHasClosed) {
    struct Case {
        const char* what;
        bool unread;     // a message waits unread on the game's end
        bool far_close;  // the compositor's end closed
        bool hung_up;
    };
    const Case cases[] = {
        {"live and idle", false, false, false},
        {"live with events unread", true, false, false},
        {"closed", false, true, true},
        {"closed with events unread", true, true, true},
    };
    for (const Case& c : cases) {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        if (c.unread) {
            ASSERT_EQ(write(ends[1], "event", 5), 5);
        }
        if (c.far_close) close(ends[1]);
        EXPECT_EQ(connection_hung_up(ends[0]), c.hung_up) << c.what;
        close(ends[0]);
        if (!c.far_close) close(ends[1]);
    }
}

}  // namespace
