#!/usr/bin/env bash
# The set-up commands of the README, for a fresh Debian 12 machine:
#   tools/setup.sh play   installs what is missing, builds both programs and starts the game
#                         through the launcher, which fits it to the screen
#   tools/setup.sh test   installs what is missing, builds everything and runs every test
#   tools/setup.sh deb    installs what is missing and builds the Debian package, leaving
#                         exactly one build-deb/mizlgroth_<version>_<arch>.deb
#   tools/setup.sh web    installs what is missing, builds the web edition into build-web/site/
#                         and serves it at http://127.0.0.1:${MIZL_WEB_PORT:-8000}/ until stopped
#   tools/setup.sh web-build   the same build, without serving it
#   tools/setup.sh release     installs what is missing and makes the release of the commit
#                         checked out into build-release/: the Debian package, the source
#                         tarball mizlgroth-<version>.tar.xz, the web site's zip
#                         mizlgroth-web-<version>.zip and SHA256SUMS (packaging/make_release.sh)
# Packages come from Debian through apt-get (with sudo when not run as root). MIZL_JOBS, when set,
# is how many jobs a build runs at once (all the processors otherwise).
set -euo pipefail

mode=${1:-play}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${MIZL_JOBS:-$(nproc 2>/dev/null || echo 2)}

# libsdl2-dev, libx11-dev, libxrandr-dev: the launcher's screen reader (launcher/screen_reader.cpp).
build_packages=(g++ cmake make pkg-config libsdl1.2-dev libsdl2-dev libx11-dev libxrandr-dev)
# libsdl1.2-compat: sdl12-compat, through which the launcher scales the window.
play_packages=(libsdl1.2-compat)
deb_packages=(dpkg-dev zlib1g-dev)
# Debian's Emscripten; its optimizer runs on node and needs node's acorn. zlib: the icon
# painter's PNGs.
web_packages=(emscripten node-acorn nodejs python3 zlib1g-dev)
# The release: the tarball from git, compressed by xz, and the site's zip.
release_packages=(git xz-utils zip)
# appstream, appstream-compose and libxml2-utils: the package test validates the AppStream
# listing, composes a catalog from it and reads it with xmllint.
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils imagemagick
               sox libsdl1.2-compat valgrind openbox pulseaudio pulseaudio-utils pipewire
               pipewire-pulse wireplumber dbus-daemon
               "${deb_packages[@]}" lintian desktop-file-utils man-db chromium firefox-esr
               locales x11-xserver-utils libgtk-3-bin weston
               appstream appstream-compose libxml2-utils "${release_packages[@]}")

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

# The web edition: the asset compilers and the icon painter natively first (build-web/host/),
# then both programs with Emscripten (build-web/wasm/), then the static site (build-web/site/):
# the page, its script and style, each program's .js (its WebAssembly inside), the web app
# manifest with its icons and the favicon, and last the service worker, which lists every
# other file and is named after them all (web_page/make_service_worker.sh). Emscripten builds its
# system libraries once into its cache, kept in build-web/cache/ so that no system folder
# needs to be written.
# MIZL_WEB_TESTS=ON also builds the browser tests' own programs (tests/web/) in build-web/wasm/.
build_web() {
    local web="$root/build-web"
    export EM_CACHE="$web/cache"
    export EM_FROZEN_CACHE=0
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
    # Debian ships the libraries prebuilt in its own cache: linked here, not copied, with a
    # lock file of our own, so that any library it does not ship can be built beside them.
    if [ ! -e "$EM_CACHE/sysroot/include/SDL/SDL.h" ]; then
        rm -rf "$EM_CACHE"
        mkdir -p "$EM_CACHE"
        cp -as /usr/share/emscripten/cache/. "$EM_CACHE/"
        rm -f "$EM_CACHE/cache.lock"
        : > "$EM_CACHE/cache.lock"
    fi
    cmake -S "$root" -B "$web/host" -DCMAKE_BUILD_TYPE=Release \
        -DMIZL_BUILD_TESTS=OFF -DMIZL_BUILD_BENCHMARKS=OFF > /dev/null
    cmake --build "$web/host" -j "$jobs" --target art_compiler sound_compiler icon_painter
    emcmake cmake -S "$root" -B "$web/wasm" -DCMAKE_BUILD_TYPE=Release \
        -DMIZL_HOST_TOOLS="$web/host" -DMIZL_BUILD_TESTS="${MIZL_WEB_TESTS:-OFF}" > /dev/null
    cmake --build "$web/wasm" -j "$jobs"
    rm -rf "$web/site"
    mkdir -p "$web/site"
    # The page, and profiles.js: the window sizes, which the build writes from the profile headers.
    cp "$root"/web_page/index.html "$root"/web_page/*.css "$root"/web_page/*.js "$web/wasm/web_page/profiles.js" "$web/site/"
    cp "$root"/web_page/manifest.webmanifest "$web/site/"
    "$web/host/packaging/icon_painter" --web "$web/site"
    local profile
    for profile in hd wqhd; do
        cp "$web/wasm/src/mizlgroth_$profile.js" "$web/site/"
    done
    "$root"/web_page/make_service_worker.sh "$web/site"
    echo "Web edition in $web/site/"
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
    install_missing "${build_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
    # The web edition with its test builds first: the browser tests (label web) load them
    # from build-web/ in real Chromium and Firefox.
    MIZL_WEB_TESTS=ON build_web
    # The Firefox tests' driver, puppeteer-core, at the version of tests/web/package-lock.json;
    # it downloads no browser.
    # Debian's npm only where npm is missing: a Node.js of its own (NodeSource's) brings npm
    # and refuses Debian's.
    if [ ! -d "$root/tests/web/node_modules" ]; then
        command -v npm > /dev/null 2>&1 || install_missing npm
        (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
    fi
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
    "$root/packaging/make_deb.sh" "$root/build-deb"
    ;;
web-build)
    install_missing "${build_packages[@]}" "${web_packages[@]}"
    build_web
    ;;
release)
    install_missing "${build_packages[@]}" "${deb_packages[@]}" "${web_packages[@]}" \
        "${release_packages[@]}"
    "$root/packaging/make_release.sh" "$root/build-release"
    ;;
web)
    install_missing "${build_packages[@]}" "${web_packages[@]}"
    build_web
    port=${MIZL_WEB_PORT:-8000}
    echo "Play at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web/site" "$port"
    ;;
*)
    echo "usage: $0 play|test|deb|web|web-build|release" >&2
    exit 2
    ;;
esac
