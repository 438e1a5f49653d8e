#!/usr/bin/env bash
# The installed launcher on Wayland alone: weston nested in a private Xvfb, WAYLAND_DISPLAY set
# and DISPLAY not. The game runs on sdl12-compat; Escape typed into weston's window ends it
# with status 0, and a compositor killed under the running game in its logo's first second,
# which reads no input, ends it at once with status 1, a failure as a lost X server is. (Every
# other stretch without input, each signal and the time it takes: the e2e suite's LostCompositor.)
#   wayland_test.sh <build dir> <sdl12-compat directory>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xvfb.sh"
source "$here/../lib/weston.sh"
source "$here/../lib/cleanup.sh"
build=$1 compat=${2:-}
[[ -n $compat ]] || { echo "skipped: sdl12-compat is not installed"; exit 0; }
command -v weston > /dev/null || { echo "FAIL: weston is not installed"; exit 1; }

cleanup_start mizl-wayland
xvfb_pid="" weston_pid="" game_pid=""
cleanup_kill TERM xvfb_pid
cleanup_kill KILL weston_pid
cleanup_kill KILL game_pid
fail() {
    echo "FAIL: $*"
    [ -f "$work/err.txt" ] && sed 's/^/  game: /' "$work/err.txt"
    exit 1
}

cmake --install "$build" --prefix "$work/usr" > /dev/null || fail "cmake --install"
weston_start "$work" 2400x1300 > "$work/why.txt" || fail "$(cat "$work/why.txt")"

# The title screen in weston's output: the top of the title picture in the middle of the game's
# window, found as the black on the blue (its bottom right corner is the window's).
title="$here/../../assets/pictures/title.pgm"
convert "$title" -crop 320x220+0+0 +repage "$work/title_top.pgm"
title_shown() {
    local weston_window w h x y left top
    weston_window=$(xdotool search --classname weston 2> /dev/null | head -n1)
    xwd -id "$weston_window" -silent 2> /dev/null | convert xwd:- "$work/output.png" 2> /dev/null ||
        return 1
    read -r w h x y <<< "$(convert "$work/output.png" -fill white +opaque black -negate -trim \
        -format '%w %h %X %Y' info: 2> /dev/null)"
    left=$((${x#+} + w - game_w)) top=$((${y#+} + h - game_h))
    ((left >= 0 && top >= 0)) || return 1
    convert "$work/output.png" -colorspace gray \
        -crop "320x220+$((left + game_w / 2 - 160))+$((top + game_h / 2 - 160))" +repage \
        "$work/got.pgm" 2> /dev/null &&
        [[ $(compare -metric AE "$work/got.pgm" "$work/title_top.pgm" null: 2>&1) == 0 ]]
}
read -r game_w game_h <<< "$(source "$work/usr/bin/mizlgroth" && mizl_window_size hd)"

# The game is up once its window is open and its sound runs: audio starts after the window.
start_game() {
    rm -f "$work/sound.raw"
    env -u DISPLAY WAYLAND_DISPLAY=wayland-mizl MIZL_SDL12_COMPAT="$compat" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
        "$work/usr/bin/mizlgroth" > "$work/out.txt" 2> "$work/err.txt" &
    game_pid=$!
    game_up() { kill -0 "$game_pid" 2> /dev/null && [[ -s $work/sound.raw ]]; }
    wait_for 60 game_up || fail "the game did not start on Wayland"
    grep -q sdl12-compat "/proc/$game_pid/maps" || fail "the game is not on sdl12-compat"
}
ended() { ! kill -0 "$game_pid" 2> /dev/null; }

start_game
wait_for 60 title_shown || fail "no title screen in weston's output"
escape_ended() {
    xdotool search --classname weston key Escape > /dev/null 2>&1
    ended
}
wait_for 60 escape_ended || fail "the game did not quit on Escape"
reap_game
((game_status == 0)) || fail "Escape ended the game with status $game_status, wanted 0"

# Killed as soon as the game is up: the logo reads no input in its first second, and SDL2's
# window decorations (libdecor) would spin on the dead connection at the first read after it.
start_game
ended && fail "the game ended with its compositor still there"
kill -TERM "$weston_pid"
wait "$weston_pid" 2> /dev/null
weston_pid=""
wait_for 60 ended || fail "the game runs on without its compositor"
reap_game
((game_status == 1)) || fail "the lost compositor ended the game with status $game_status, wanted 1"
echo "ok: on Wayland alone Escape ends the game with 0, a lost compositor with 1"
