#!/usr/bin/env bash
# A program started by hand where there is no display to open, and no SDL_VIDEODRIVER names a
# driver: with DISPLAY and WAYLAND_DISPLAY unset, or DISPLAY naming a server nobody serves. SDL
# cannot start there, so it ends with "SDL initialize error." and status 255 on classic SDL 1.2
# and on sdl12-compat, and nothing else reaches standard output, a file here: no text driver ran
# to write its escape codes.
# XDG_RUNTIME_DIR points at an empty folder of the test's own: SDL2 looks for a compositor's
# socket there even without WAYLAND_DISPLAY, and on a Wayland desktop would open a window.
#   no_display_test.sh <program> [<sdl12-compat directory>]
set -u
program=$1 compat=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/cleanup.sh"
cleanup_start mizl-no-display
mkdir -m 700 "$work/run"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

libraries=(classic)
[[ -n $compat ]] && libraries+=(compat) || echo "note: no sdl12-compat: classic SDL 1.2 only"
line="SDL initialize error."
for library in "${libraries[@]}"; do
    for display in none :4999; do
        settings=(-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH -u DISPLAY TERM=xterm
                  XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)
        [[ $library == compat ]] && settings+=(LD_LIBRARY_PATH="$compat")
        [[ $display == none ]] || settings+=(DISPLAY="$display")
        timeout 60 env "${settings[@]}" "$program" > "$work/out" 2> "$work/err" < /dev/null
        status=$?
        ((status == 255)) || fail "$library, display $display: status $status, wanted 255"
        [[ $(cat -v "$work/out") == "$line" && $(wc -l < "$work/out") == 1 ]] ||
            fail "$library, display $display: standard output is not just \"$line\": $(head -c 300 "$work/out" | cat -v)"
    done
done
((failures == 0)) || exit 1
echo "ok: ${libraries[*]}: no display, or one nobody serves, gives just \"$line\" and status 255"
