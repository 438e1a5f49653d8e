#!/usr/bin/env bash
# Makes the README's pictures from a real run of mizlgroth_wqhd in a private Xvfb:
#   docs/title.png       the title screen: its picture and prompt at full scale
#   docs/game_crop.png   a game in progress: the cannon, the bunkers and the formation's lower
#                        rows, at full scale
#   docs/game.png        the same moment, whole window scaled to half size
# Usage: tools/screenshots.sh [build dir]   (default: build; the program must be built)
# Needs Xvfb, xdotool, xwd and ImageMagick. Every state is waited for by looking at the
# window, so a slow machine only takes longer.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
program=$build/src/mizlgroth_wqhd
[ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
profile=$root/src/shell/profiles/wqhd/build_profile.hpp
W=$(sed -n 's/^constexpr int SCREEN_W = \([0-9]*\);/\1/p' "$profile")
H=$(sed -n 's/^constexpr int SCREEN_H = \([0-9]*\);/\1/p' "$profile")
docs=$root/docs
xvfb_pid=""
game_pid=""
source "$root/tests/lib/cleanup.sh"
cleanup_start mizl-shots
cleanup_kill TERM xvfb_pid
cleanup_kill TERM game_pid

source "$root/tests/lib/xvfb.sh"
xvfb_start "$work" || { echo "Xvfb did not start" >&2; exit 1; }
for _ in $(seq 600); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

SDL_AUDIODRIVER=dummy "$program" > /dev/null 2>&1 &
game_pid=$!

window=""
for _ in $(seq 600); do
    window=$(xwininfo -root -tree | awk '/\("mizlgroth_wqhd" / { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the game's window never appeared" >&2; exit 1; }
xdotool windowfocus "$window" 2> /dev/null || true

shot() { xwd -silent -id "$window" | convert xwd:- "$work/$1.png"; }
# The brightest pixel of a rectangle of the last shot: 1 when something white is there.
lit() { convert "$work/$1.png" -crop "$2" -format '%[fx:maxima]' info:; }
wait_until() {
    local what=$1 name=$2 rect=$3
    for _ in $(seq 600); do
        shot "$name"
        [ "$(lit "$name" "$rect")" = 1 ] && return 0
        sleep 0.1
    done
    echo "never saw $what" >&2
    exit 1
}

# The title, once its prompt is lit.
wait_until "the title's prompt" title "88x8+$((W / 2 - 44))+$((H / 2 + 60))"
convert "$work/title.png" -crop "480x320+$((W / 2 - 240))+$((H / 2 - 200))" +repage "$docs/title.png"

# Fire held until the playfield's ground bar is up, then a few seconds of play: the cannon
# walks right and fires now and then.
xdotool keydown z
wait_until "the playfield" field "$((W / 2))x1+1+$((H - 10))"
xdotool keyup z
xdotool keydown Right
for _ in $(seq 8); do
    sleep 0.6
    xdotool keydown z
    sleep 0.1
    xdotool keyup z
done
xdotool keyup Right
sleep 0.5
shot game
convert "$work/game.png" -crop "900x640+0+$((H - 640))" +repage "$docs/game_crop.png"
convert "$work/game.png" -resize 50% "$docs/game.png"
echo "wrote $docs/title.png, $docs/game_crop.png and $docs/game.png"
