// The lost display: a Wayland compositor that went away under the game. Its connection is
// watched at the end of every frame, in every state, and the game ends with status 1 as soon as
// the compositor has hung up; once the main cycle has ended on a quit event, the compositor's
// socket is probed with a connection of its own and a wl_display.sync over the wire protocol,
// to tell a lost compositor from the player's quit.
#include "display/lost_display.hpp"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/video_start.hpp"

// ---------------------------------------------------------------------------------------------
// The compositor's socket
// ---------------------------------------------------------------------------------------------

// The socket that libwayland connects to, spelt as it spells it: WAYLAND_DISPLAY (wayland-0
// when unset) in XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself when it is a path. False when there
// is none to name (no runtime folder, a path too long).
static bool compositor_address(sockaddr_un* address) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0') display = "wayland-0";
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    int length = 0;
    if (display[0] == '/') {
        length = std::snprintf(address->sun_path, sizeof address->sun_path, "%s", display);
    } else {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr) return false;
        length = std::snprintf(address->sun_path, sizeof address->sun_path, "%s/%s", runtime,
                               display);
    }
    return length > 0 && static_cast<std::size_t>(length) < sizeof address->sun_path;
}

// ---------------------------------------------------------------------------------------------
// The watch on SDL's connection
// ---------------------------------------------------------------------------------------------

// SDL2's window decorations (libdecor) spin for ever inside SDL_PollEvent on a connection that
// broke while events waited unread, which is what the frames that read no input leave: the
// title before it takes fire, the start sequence, the cannon's explosion. The frame's own
// presenting is what reads the hang-up there, so the watch looks right after it, before the
// game can poll again.
static int compositor_connection = -1;

int connection_to_compositor() {
    sockaddr_un compositor{};
    if (!compositor_address(&compositor)) return -1;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    // The far end of a connection to a listening socket carries the listening socket's path.
    int found = -1;
    while (const dirent* entry = readdir(fds)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const int fd = std::atoi(entry->d_name);
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sun_family == AF_UNIX && std::strcmp(peer.sun_path, compositor.sun_path) == 0) {
            found = fd;
            break;
        }
    }
    closedir(fds);
    return found;
}

bool connection_hung_up(int fd) {
    // Events the game has not read yet may wait in it: a hang-up shows all the same.
    pollfd connection{fd, 0, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0;
}

void watch_display_connection() {
    compositor_connection = video_driver_is("wayland") ? connection_to_compositor() : -1;
}

void exit_if_display_lost() {
    if (compositor_connection >= 0 && connection_hung_up(compositor_connection)) {
        // Nothing of SDL's may be called on the dead connection, shutting down included, and
        // the game has nothing to keep: it ends here, as Xlib ends it when the X server goes.
        std::fflush(stdout);
        _exit(1);
    }
}

// ---------------------------------------------------------------------------------------------
// The probe after a quit event
// ---------------------------------------------------------------------------------------------

// SDL2's Wayland driver (under sdl12-compat) answers a broken connection with a quit event. The
// compositor's socket tells whether that was the player: a compositor that is gone leaves no
// one to take a new connection and answer on it. Handed a connection of its own
// (WAYLAND_SOCKET) the game has nothing to try and takes the quit for the player's.
int display_lost() {
    return video_driver_is("wayland") ? wayland_compositor_gone() : 0;
}

int wayland_compositor_gone() {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return 0;
    sockaddr_un address{};
    if (!compositor_address(&address)) return 0;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    bool lost = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    // A compositor on its way out may still take the connection into its queue, having closed
    // the game's first: it must also answer a wl_display.sync (object 1, request 0, a new
    // callback 2). One that goes away resets the connection; one that is slow to answer is
    // taken for there.
    if (!lost) {
        const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
        lost = send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync);
        pollfd reply{fd, POLLIN, 0};
        if (!lost && poll(&reply, 1, 2000) > 0) {
            char answer[64];
            lost = recv(fd, answer, sizeof answer, 0) <= 0;
        }
    }
    close(fd);
    return lost ? 1 : 0;
}
