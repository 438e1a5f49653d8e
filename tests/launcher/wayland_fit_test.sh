#!/usr/bin/env bash
# The installed launcher on Wayland alone, fitting the game to the compositor's output: weston
# nested in a private Xvfb with an output of the given size, WAYLAND_DISPLAY set and DISPLAY
# not. The game's window in weston's output (the black on weston's blue background) must have
# the size the launcher's rule gives that output, with the frame a window gets there; Escape
# typed into weston's window ends the game with status 0.
#   wayland_fit_test.sh <build dir> <sdl12-compat directory> <output WxH> <window WxH>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xvfb.sh"
source "$here/../lib/weston.sh"
source "$here/../lib/cleanup.sh"
build=$1 compat=${2:-} output=$3 window=$4
[[ -n $compat ]] || { echo "skipped: sdl12-compat is not installed"; exit 0; }
command -v weston > /dev/null || { echo "FAIL: weston is not installed"; exit 1; }

cleanup_start mizl-wayland-fit
xvfb_pid="" weston_pid="" game_pid=""
cleanup_kill TERM xvfb_pid
cleanup_kill KILL weston_pid
cleanup_kill KILL game_pid
fail() {
    echo "FAIL ($output): $*"
    [ -f "$work/err.txt" ] && sed 's/^/  launcher: /' "$work/err.txt"
    exit 1
}

cmake --install "$build" --prefix "$work/usr" > /dev/null || fail "cmake --install"
weston_start "$work" "$output" > "$work/why.txt" || fail "$(cat "$work/why.txt")"

env -u DISPLAY WAYLAND_DISPLAY=wayland-mizl MIZL_SDL12_COMPAT="$compat" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
    "$work/usr/bin/mizlgroth" > "$work/out.txt" 2> "$work/err.txt" &
game_pid=$!

# The black in weston's output, "WxH": the game's window, once the title screen is up (the
# title picture's white stands inside it, never at its edge). The opening takes away the thin
# black outline of weston's pointer, and the frame around the window is dark grey, not black.
black_size() {
    local weston_window
    weston_window=$(xdotool search --classname weston 2> /dev/null | head -n1)
    xwd -id "$weston_window" -silent 2> /dev/null | convert xwd:- "$work/output.png" 2> /dev/null ||
        return 1
    convert "$work/output.png" -fill white +opaque black -negate -morphology Open Square:8 -trim \
        -format '%wx%h' info: 2> /dev/null
}
window_shown() {
    kill -0 "$game_pid" 2> /dev/null || fail "the game ended: status $(wait "$game_pid"; echo $?)"
    [[ $(black_size) == "$window" ]]
}
wait_for 60 window_shown || fail "the game's window in weston's output is $(black_size), wanted $window"
grep -q sdl12-compat "/proc/$game_pid/maps" || fail "the game is not on sdl12-compat"

escape_ended() {
    xdotool search --classname weston key Escape > /dev/null 2>&1
    ! kill -0 "$game_pid" 2> /dev/null
}
wait_for 60 escape_ended || fail "the game did not quit on Escape"
reap_game
((game_status == 0)) || fail "Escape ended the game with status $game_status, wanted 0"
echo "ok: on Wayland alone an output of $output gets a $window window ($(head -c 200 "$work/err.txt" | tr '\n' ' '))"
