#!/usr/bin/env bash
# Frame rate and CPU time per frame of a real program in a game, beside a bare SDL 1.2 loop
# that only fills and shows a window of the same size at the same pace: the cost of showing a
# frame at all.
#
#   tools/frame_rate.sh [-p wqhd|hd] [-n frames] [-b build-dir]
#
# Defaults: profile wqhd, 1000 frames, build dir build/ (configure and build it first; the
# script needs the program, tools/bare_loop_<profile> and tools/libframe_meter.so of it).
#
# Method. Both programs run unchanged on a private Xvfb server (2560 x 1440, 24 bits), with
# SDL_AUDIODRIVER=dummy so that the game's mixer runs on SDL's audio thread as it would with a
# sound card. The frame meter (tools/frame_meter.cpp) is put in front of SDL with LD_PRELOAD:
# each whole-window SDL_UpdateRect is one frame shown. On SIGUSR1 it notes the wall clock and
# the process's CPU time (user + system, all threads) at the next frame and again a fixed number
# of frames later. The game is brought into play from outside: xdotool holds Z through the logo
# and the title (the logo skips on its 62nd frame, the title takes fire from its 31st and starts
# the game 90 frames later), then lets go; the cannon stands still, so the game keeps its full
# formation. The script checks on a screenshot that the playfield is shown (the ground bar is
# white) before it starts the meter. The X server's own time is not counted, for either
# program. Target: 60 to 62.5 frames a second, CPU per frame within 1.25 x the bare loop's.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=wqhd
frames=1000
build="$root/build"
while getopts "p:n:b:" opt; do
    case "$opt" in
    p) profile=$OPTARG ;;
    n) frames=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done

program="$build/src/mizlgroth_$profile"
bare="$build/tools/bare_loop_$profile"
meter="$build/tools/libframe_meter.so"
for f in "$program" "$bare" "$meter"; do
    [ -e "$f" ] || { echo "missing $f: build $build first" >&2; exit 2; }
done
profile_header="$root/src/shell/profiles/$profile/build_profile.hpp"
screen_h=$(sed -n 's/^constexpr int SCREEN_H = \([0-9]*\);/\1/p' "$profile_header")

work=$(mktemp -d)
xvfb_pid=""
run_pid=""
cleanup() {
    [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$root/tools/xvfb.sh"
xvfb_start "$work" || { echo "Xvfb did not start" >&2; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Waits for the meter's report of the running program, then lets the program go.
await_report() {
    local out=$1 limit=$(( frames / 50 + 30 ))
    for _ in $(seq $(( limit * 10 ))); do
        [ -s "$out" ] && return 0
        kill -0 "$run_pid" 2>/dev/null || { echo "the program ended before the meter did" >&2; exit 1; }
        sleep 0.1
    done
    echo "no report after ${limit} s" >&2
    exit 1
}

stop_program() {
    # The game quits on Escape; SIGTERM is SDL's own quit request; SIGKILL if neither works.
    xdotool key Escape 2>/dev/null || true
    kill -TERM "$run_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
    run_pid=""
}

measure_bare() {
    LD_PRELOAD="$meter" MIZL_METER_FRAMES=$frames MIZL_METER_OUT="$work/bare.txt" "$bare" \
        >/dev/null 2>&1 &
    run_pid=$!
    sleep 1
    kill -USR1 "$run_pid"
    await_report "$work/bare.txt"
    stop_program
}

measure_game() {
    LD_PRELOAD="$meter" MIZL_METER_FRAMES=$frames MIZL_METER_OUT="$work/game.txt" "$program" \
        >/dev/null 2>&1 &
    run_pid=$!
    sleep 1.5
    xdotool mousemove 400 400   # without a window manager the keys go to the window under it
    xdotool keydown z
    sleep 3.5
    xdotool keyup z
    sleep 1
    xwd -root -silent | convert xwd:- "$work/before.png"
    local ground
    ground=$(convert "$work/before.png" -format "%[fx:int(255*p{10,$(( screen_h - 10 ))}.r)]" info:)
    if [ "$ground" != 255 ]; then
        echo "the game did not start (no ground bar on the screenshot)" >&2
        exit 1
    fi
    kill -USR1 "$run_pid"
    await_report "$work/game.txt"
    xwd -root -silent | convert xwd:- "$work/after.png"
    kill -0 "$run_pid" 2>/dev/null || { echo "the game ended during the measurement" >&2; exit 1; }
    stop_program
}

measure_bare
measure_game

report() {
    local name=$1 file=$2
    awk -v name="$name" '{ fps = $2 / ($4 / 1000); printf "%-18s %8.2f %12.3f\n", name, fps, $6 / $2 }' "$file"
}
echo "profile $profile, $frames frames each, on Xvfb 2560x1440x24, SDL_AUDIODRIVER=$SDL_AUDIODRIVER"
printf "%-18s %8s %12s\n" "" "fps" "CPU ms/frame"
report "bare loop" "$work/bare.txt"
report "mizlgroth_$profile" "$work/game.txt"
awk 'NR == FNR { bare = $6 / $2; next }
     { fps = $2 / ($4 / 1000); game = $6 / $2; ratio = game / bare
       printf "CPU per frame %.2f x the bare loop; ", ratio
       ok = fps >= 60 && fps <= 62.5 && ratio <= 1.25
       print ok ? "target met (60..62.5 fps, within 1.25 x)" : "target missed (60..62.5 fps, within 1.25 x)" }' \
    "$work/bare.txt" "$work/game.txt"
