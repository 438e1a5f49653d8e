#!/usr/bin/env bash
# A real program under valgrind's memcheck on a private Xvfb server, driven from outside with
# xdotool through the logo, the title and a game (moving and firing), then quit with Escape.
# Fails on any memcheck error, on a definite leak, when the game was not reached (no ground bar
# on a screenshot taken in play) or when the program does not exit with status 0.
#
#   tests/valgrind/run_memcheck.sh <program> [suppressions]
set -euo pipefail

program=$1
supp=${2:-$(dirname "$0")/library.supp}
xvfb_pid=""
vg_pid=""
source "$(dirname "$0")/../lib/cleanup.sh"
cleanup_start mizl-memcheck
cleanup_kill TERM xvfb_pid
cleanup_kill KILL vg_pid
trap 'exit 1' TERM INT
# Under set -e a failing command ends the script at once: say which, or the run ends unexplained.
trap 'echo "run_memcheck.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR

source "$(dirname "$0")/../lib/xvfb.sh"
xvfb_start "$work" || { echo "Xvfb did not start" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy

valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --track-origins=yes --suppressions="$supp" \
    --gen-suppressions=all --log-file="$work/memcheck.log" "$program" >"$work/out.txt" 2>&1 &
vg_pid=$!

# Under memcheck a frame takes longer than its 16 ms, and on a busy machine start-up alone can
# take minutes, so every wait here is generous and counted in seconds of the clock.
# True until `seconds` have passed since the wait began at `since`.
within() { [ $(( $(date +%s) - $1 )) -lt "$2" ]; }
# The program's own top-level window carries its name (as its class, and on classic SDL 1.2
# as its title too); SDL opens it small and gives it its full size when the video mode is set.
# Its height puts the ground bar, its place on the screen (sdl12-compat centres it) where its
# pixels are read. Prints "height x y id", or nothing.
window_geometry() {
    xwininfo -root -tree | grep "\"$(basename "$program")\"" |
        sed -n 's/^ *\(0x[0-9a-f]*\) .* [0-9]*x\([0-9]*\)+-\{0,1\}[0-9]*+-\{0,1\}[0-9]* *+\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\2 \3 \4 \1/p' |
        sort -n -r | head -n1 || true
}
screen_h=""
win_x=0
win_y=0
since=$(date +%s)
while within "$since" 300; do
    read -r screen_h win_x win_y _ <<< "$(window_geometry)" || true
    [ -n "$screen_h" ] && [ "$screen_h" -gt 100 ] && break
    kill -0 "$vg_pid" 2>/dev/null || { cat "$work/memcheck.log" "$work/out.txt"; echo "ended at start-up" >&2; exit 1; }
    sleep 0.1
done
[ -n "$screen_h" ] && [ "$screen_h" -gt 100 ] || { echo "no game window appeared" >&2; exit 1; }

# Keys pressed before the program reads its window's events would be lost: wait for the logo
# screen, which blacks out the blue of start-up.
blue_at_corner() {
    xwd -root -silent |
        convert xwd:- -format "%[fx:int(255*p{$((win_x + 5)),$((win_y + 5))}.b+0.5)]" info: || true
}
since=$(date +%s)
while within "$since" 120; do
    [ "$(blue_at_corner)" = 0 ] && break
    sleep 0.5
done

# The red level at (x, y) of a fresh screenshot, 0..255; nothing when the shot failed (a window
# going as it is taken).
red_at() {
    xwd -root -silent | convert xwd:- -format "%[fx:int(255*p{$1,$2}.r+0.5)]" info: || true
}
# The ground bar's place turns white once a game is on.
ground_level() { red_at $((win_x + 10)) $((win_y + screen_h - 10)); }

# The game's window is given the input focus, as a window manager would, and not left to
# follow the pointer: on a slow machine SDL2 under sdl12-compat, which takes keys for its
# window once it is told it has the focus, read none of them that way. The window is looked
# up again for it, since sdl12-compat may have replaced the first one it opened. Fire held
# skips the logo once it reads input and starts a game from the title; the states are waited
# for on screen, however slowly memcheck runs the frames.
focus_game() {
    local h x y id
    read -r h x y id <<< "$(window_geometry)" || true
    [ -n "$id" ] && xdotool windowfocus "$id" 2> /dev/null
}
since=$(date +%s)
until focus_game; do
    within "$since" 60 || { echo "the game's window never took the focus" >&2; exit 1; }
    sleep 0.2
done
xdotool mousemove $((win_x + 40)) $((win_y + 40))
xdotool keydown z
ground=0
since=$(date +%s)
while within "$since" 300; do
    ground=$(ground_level)
    [ "$ground" = 255 ] && break
    sleep 0.5
done
xdotool keyup z
# A key is held until the screen has changed twice: the first change is a frame presented after
# the press, and the second comes after that frame has read its input, so the game saw the key
# down however slowly memcheck runs it. (A key tapped between two of its polls is never seen.)
screen_sum() { xwd -root -silent | md5sum; }
two_frames() {
    local n=0 last now since
    last=$(screen_sum)
    since=$(date +%s)
    while [ "$n" -lt 2 ] && within "$since" 120; do
        now=$(screen_sum)
        [ "$now" != "$last" ] && n=$((n + 1)) && last=$now
    done
}
hold() { xdotool keydown "$1"; two_frames; xdotool keyup "$1"; }
for i in $(seq 8); do
    hold Right
    hold space
    hold Left
done
ground=$(ground_level)
xdotool key Escape

status=""
since=$(date +%s)
while within "$since" 120; do
    if ! kill -0 "$vg_pid" 2>/dev/null; then
        wait "$vg_pid" && status=0 || status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] && vg_pid=""
cp "$work/memcheck.log" "${MEMCHECK_LOG:-/dev/null}"; cat "$work/memcheck.log"
[ -n "$status" ] || { echo "the program did not quit after Escape" >&2; exit 1; }
[ "$ground" = 255 ] || { echo "the game was never reached (no ground bar in play)" >&2; exit 1; }
[ "$status" = 0 ] || { echo "memcheck run ended with status $status" >&2; exit 1; }
grep -q "ERROR SUMMARY: 0 errors" "$work/memcheck.log" || { echo "memcheck reported errors" >&2; exit 1; }
echo "memcheck clean: logo, title, a game and quit"
