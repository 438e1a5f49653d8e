#!/usr/bin/env bash
# cmake --install puts both programs and the launcher into <prefix>/bin, and the installed
# launcher starts the program and the window that fit the screen: wqhd at 1x on a 2560 x 1440
# screen, hd at 1x on a 1920 x 1080 one, hd at 2x on a 3840 x 2160 one (sdl12-compat scales
# it). Each screen is a private Xvfb on a display number it picks itself.
#   install_test.sh <build dir>
set -u
source "$(dirname "$0")/../lib/xvfb.sh"
source "$(dirname "$0")/../lib/cleanup.sh"
build=$1
xvfb_pid=""
game_pid=""
cleanup_start mizl-install
cleanup_kill TERM xvfb_pid
cleanup_kill KILL game_pid
prefix=$work
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
for p in mizlgroth mizlgroth_wqhd mizlgroth_hd; do
    [ -x "$prefix/bin/$p" ] || fail "$p is not in $prefix/bin"
done

launches() {
    local screen=$1 wanted=$2 other=$3 size=$4
    xvfb_start "$prefix" "$screen" || fail "Xvfb did not start"
    wait_for 60 xdpyinfo > /dev/null 2>&1 || fail "no connection to Xvfb on $DISPLAY"

    # The disk driver: a scaled run is on sdl12-compat, which must not use SDL2's dummy driver.
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$prefix/bin/mizlgroth" > "$prefix/out.txt" 2>&1 &
    game_pid=$!
    wait_for 60 bash -c "xwininfo -root -tree | grep -q '(\"$wanted\" '" ||
        fail "no $wanted window on a $screen screen: $(cat "$prefix/out.txt"; xwininfo -root -tree)"
    xwininfo -root -tree | grep -q "(\"$other\" " && fail "$other started on a $screen screen"
    # sdl12-compat may show its first window for a moment before the one of the right size.
    wait_for 30 bash -c "xwininfo -root -tree | grep -q '(\"$wanted\" .* $size+'" ||
        fail "$wanted has no $size window on a $screen screen: $(xwininfo -root -tree | grep mizlgroth)"
    local win
    win=$(xwininfo -root -tree | awk "/\\(\"$wanted\" .* $size\\+/ { print \$1; exit }")
    quit_with_escape "$win" "$game_pid" || fail "$wanted did not quit"
    reap_game
    ((game_status == 0)) || fail "$wanted ended with status $game_status"

    kill "$xvfb_pid"
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=""
    echo "ok: $screen starts $wanted in a $size window"
}

launches 2560x1440x24 mizlgroth_wqhd mizlgroth_hd 2500x1300
launches 1920x1080x24 mizlgroth_hd mizlgroth_wqhd 1900x980
launches 3840x2160x24 mizlgroth_hd mizlgroth_wqhd 3800x1960
echo "ok: installed into $prefix/bin"
