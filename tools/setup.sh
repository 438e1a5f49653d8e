#!/usr/bin/env bash
# The set-up commands of the README, for a fresh Debian 12 machine:
#   tools/setup.sh play   installs what is missing, builds both programs and starts the game
#                         through the launcher, which fits it to the screen
#   tools/setup.sh test   installs what is missing, builds everything and runs every test
#   tools/setup.sh deb    installs what is missing and builds the Debian package, leaving
#                         exactly one build-deb/mizlgroth_<version>_<arch>.deb
# Packages come from Debian through apt-get (with sudo when not run as root).
set -euo pipefail

mode=${1:-play}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

build_packages=(g++ cmake make pkg-config libsdl1.2-dev)
# x11-utils: xdpyinfo and xprop, with which the launcher reads the screen; libsdl1.2-compat:
# sdl12-compat, through which it scales the window.
play_packages=(x11-utils libsdl1.2-compat)
deb_packages=(dpkg-dev zlib1g-dev)
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils imagemagick
               sox libsdl1.2-compat valgrind openbox pulseaudio pulseaudio-utils pipewire
               pipewire-pulse wireplumber dbus-daemon
               "${deb_packages[@]}" lintian desktop-file-utils man-db)

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

case "$mode" in
play)
    install_missing "${build_packages[@]}" "${play_packages[@]}"
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release \
        -DMIZL_BUILD_TESTS=OFF -DMIZL_BUILD_BENCHMARKS=OFF
    cmake --build "$root/build" -j "$jobs"
    cmake --install "$root/build" --prefix "$root/build/stage" > /dev/null
    exec "$root/build/stage/bin/mizlgroth"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # The plain build: every suite, the end-to-end runs on both SDL 1.2 libraries included.
    cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$root/build-test" -j "$jobs"
    ctest --test-dir "$root/build-test" -j "$jobs" --output-on-failure --timeout 1500
    # The unit suites, the faults, the event fuzz and the soak again under AddressSanitizer and
    # UndefinedBehaviorSanitizer (the real programs under Xvfb are checked by memcheck instead).
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMIZL_SANITIZE=ON \
        -DMIZL_BUILD_BENCHMARKS=OFF
    cmake --build "$root/build-asan" -j "$jobs"
    ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure --timeout 1500 \
        -L "unit|faults|fuzz|soak"
    ;;
deb)
    install_missing "${build_packages[@]}" "${deb_packages[@]}"
    "$root/tools/make_deb.sh" "$root/build-deb"
    ;;
*)
    echo "usage: $0 play|test|deb" >&2
    exit 2
    ;;
esac
