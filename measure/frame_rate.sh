#!/usr/bin/env bash
# Frame rate and CPU time per frame of a real program in a game, beside a bare SDL 1.2 loop
# that only fills and shows a window of the same size at the same pace: the cost of showing a
# frame at all.
#
#   measure/frame_rate.sh [-p wqhd|hd] [-n frames] [-b build-dir] [-x WxH] [-s scale] [-c]
#                         [-r driver] [-t cpus]
#
# Defaults: profile wqhd, 1000 frames, build dir build/ (configure and build it first; the
# script needs the program, measure/bare_loop_<profile> and measure/libframe_meter.so of it),
# a 2560 x 1440 screen (-x), classic SDL 1.2, every core.
#   -s scale   both programs on sdl12-compat with the window scaled as the launcher scales it
#              (SDL12COMPAT_WINDOW_SCALING; nearest at a whole scale, linear otherwise)
#   -c         both programs on sdl12-compat, unscaled
#   -r driver  SDL2's render driver under sdl12-compat (SDL_RENDER_DRIVER: software, opengl,
#              opengles2); by default the one the launcher chooses for this scale and this
#              OpenGL (its mizl_renderer, asked of the build's screen reader). The software
#              renderer draws straight into the X window (SDL_FRAMEBUFFER_ACCELERATION=0), as
#              the launcher has it.
#   -t cpus    both programs, and the X server, held to those processors (taskset -c, such as
#              0,1 for a machine of two cores); the report names them
#
# Method. Both programs run unchanged on a private Xvfb server (24 bits), with
# SDL_AUDIODRIVER=dummy (disk into /dev/null on sdl12-compat, whose dummy driver overruns a
# buffer with the game's 2000-sample blocks) so that the game's mixer runs on SDL's audio
# thread as it would with a sound card. The frame meter (measure/frame_meter.cpp) is put in
# front of SDL with LD_PRELOAD: each whole-window SDL_UpdateRect is one frame shown. On SIGUSR1 it notes the wall clock and
# the process's CPU time (user + system, all threads) at the next frame and again a fixed number
# of frames later. The game is brought into play from outside: xdotool holds Z through the logo
# and the title (the logo skips on its 62nd frame, the title takes fire from its 31st and starts
# the game 90 frames later) until a screenshot of the window shows the playfield (the ground bar
# is white), then lets go; the cannon stands still, so the game keeps its full formation, but
# for the odd alien hit by a shot fired in those last moments. The X server's own time is not
# counted, for either program. Target: 60 to 62.5 frames a second, CPU per frame within 1.25 x the bare loop's.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
profile=wqhd
frames=1000
build="$root/build"
screen=2560x1440
scale=""
compat=""
driver=""
cpus=""
while getopts "p:n:b:x:s:cr:t:" opt; do
    case "$opt" in
    p) profile=$OPTARG ;;
    n) frames=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    x) screen=$OPTARG ;;
    s) scale=$OPTARG; compat=1 ;;
    c) compat=1 ;;
    r) driver=$OPTARG ;;
    t) cpus=$OPTARG ;;
    *) sed -n '6,23p' "$0" >&2; exit 2 ;;
    esac
done
[[ -z $cpus || $cpus =~ ^[0-9]+([,-][0-9]+)*$ ]] || { echo "-t wants processors such as 0,1" >&2; exit 2; }
pinned=()
[ -n "$cpus" ] && pinned=(taskset -c "$cpus")

program="$build/src/mizlgroth_$profile"
bare="$build/measure/bare_loop_$profile"
meter="$build/measure/libframe_meter.so"
for f in "$program" "$bare" "$meter"; do
    [ -e "$f" ] || { echo "missing $f: build $build first" >&2; exit 2; }
done
profile_header="$root/src/shell/profiles/$profile/build_profile.hpp"
screen_h=$(sed -n 's/^constexpr int SCREEN_H = \([0-9]*\);/\1/p' "$profile_header")

source "$root/tests/lib/cleanup.sh"
cleanup_start mizl-frame-rate
xvfb_pid=""
run_pid=""
cleanup_kill TERM xvfb_pid
cleanup_kill TERM run_pid

source "$root/tests/lib/xvfb.sh"
if [ -n "$cpus" ]; then
    # The X server on the same processors: on a machine of two cores it has no others.
    taskset -c "$cpus" bash -c 'source "$1/tests/lib/xvfb.sh"; xvfb_start "$2" "$3"; echo "$xvfb_pid $DISPLAY"; wait' \
        _ "$root" "$work" "${screen}x24" > "$work/xvfb.txt" &
    xvfb_holder=$!
    for _ in $(seq 600); do [ -s "$work/xvfb.txt" ] && break; sleep 0.1; done
    read -r xvfb_pid DISPLAY < "$work/xvfb.txt" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY SDL_VIDEODRIVER=x11
else
    xvfb_start "$work" "${screen}x24" || { echo "Xvfb did not start" >&2; exit 1; }
fi
library="classic SDL 1.2"
if [ -n "$compat" ]; then
    compat_dir=$(ls -d /usr/lib/*/sdl12-compat 2> /dev/null | head -1)
    [ -e "$compat_dir/libSDL-1.2.so.0" ] || { echo "sdl12-compat is not installed (libsdl1.2-compat)" >&2; exit 2; }
    export LD_LIBRARY_PATH="$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    renderer_said=""
    [ -z "$driver" ] && [ -z "$scale" ] && driver=software
    if [ -z "$driver" ]; then
        # The launcher's own choice, from the build's launcher and screen reader.
        gl=""
        [[ $scale =~ ^[0-9]+$ ]] && gl=$("$build/launcher/mizlgroth_screen" --gl 2> /dev/null || true)
        # shellcheck source=../launcher/mizlgroth.in
        mapfile -t chosen < <(source "$build/launcher/mizlgroth" && mizl_renderer "$scale" x11 "$gl")
        driver=${chosen[0]#SDL_RENDER_DRIVER=}
        renderer_said=" (the launcher's choice: ${chosen[-1]})"
    fi
    export SDL_RENDER_DRIVER=$driver
    [ "$driver" = software ] && export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION:-0}
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=/dev/null
    library="sdl12-compat, SDL_RENDER_DRIVER=$driver${SDL_FRAMEBUFFER_ACCELERATION:+ SDL_FRAMEBUFFER_ACCELERATION=$SDL_FRAMEBUFFER_ACCELERATION}$renderer_said"
    if [ -n "$scale" ]; then
        export SDL12COMPAT_WINDOW_SCALING=$scale
        if [[ $scale =~ ^[0-9]+$ ]]; then
            export SDL12COMPAT_SCALE_METHOD=nearest
        else
            export SDL12COMPAT_SCALE_METHOD=linear
        fi
        library="$library, scale $scale ($SDL12COMPAT_SCALE_METHOD)"
    fi
fi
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
    LD_PRELOAD="$meter" MIZL_METER_FRAMES=$frames MIZL_METER_OUT="$work/bare.txt" "${pinned[@]}" "$bare" \
        >/dev/null 2>&1 &
    run_pid=$!
    sleep 1
    kill -USR1 "$run_pid"
    await_report "$work/bare.txt"
    stop_program
}

measure_game() {
    LD_PRELOAD="$meter" MIZL_METER_FRAMES=$frames MIZL_METER_OUT="$work/game.txt" "${pinned[@]}" "$program" \
        >/dev/null 2>&1 &
    run_pid=$!
    sleep 1.5
    # Without a window manager the keys go to the window under the pointer; the scaled window
    # sits in the middle of the screen.
    local win="" w
    for w in $(xdotool search --classname "^mizlgroth_$profile\$" 2> /dev/null); do
        xwininfo -id "$w" 2> /dev/null | grep -q "IsViewable" && win=$w
    done
    [ -n "$win" ] || { echo "no window of mizlgroth_$profile" >&2; exit 1; }
    xdotool mousemove --window "$win" 20 20
    xdotool windowfocus "$win"   # as a window manager would: SDL2 takes keys only with the focus
    local gx gy
    gx=$(awk -v s="${scale:-1}" 'BEGIN { print int(10 * s) }')
    gy=$(awk -v s="${scale:-1}" -v y=$(( screen_h - 10 )) 'BEGIN { print int(y * s) }')
    ground_shown() {
        xwd -id "$win" -silent | convert xwd:- "$work/before.png" || return 1
        (( $(convert "$work/before.png" -format "%[fx:int(255*p{$gx,$gy}.r)]" info:) >= 200 ))
    }
    # Z held until the playfield shows: a slow run needs longer to reach it than a fast one.
    xdotool keydown z
    local tries=0
    until ground_shown; do
        tries=$(( tries + 1 ))
        (( tries < 120 )) || { xdotool keyup z; echo "the game did not start (no ground bar on the screenshot)" >&2; exit 1; }
        sleep 0.25
    done
    xdotool keyup z
    sleep 1
    kill -USR1 "$run_pid"
    await_report "$work/game.txt"
    xwd -id "$win" -silent | convert xwd:- "$work/after.png"
    kill -0 "$run_pid" 2>/dev/null || { echo "the game ended during the measurement" >&2; exit 1; }
    stop_program
}

measure_bare
measure_game

report() {
    local name=$1 file=$2
    awk -v name="$name" '{ fps = $2 / ($4 / 1000); printf "%-18s %8.2f %12.3f\n", name, fps, $6 / $2 }' "$file"
}
echo "profile $profile, $frames frames each, on Xvfb ${screen}x24, $library, SDL_AUDIODRIVER=$SDL_AUDIODRIVER"
echo "processors: ${cpus:-all $(nproc)}$([ -n "$cpus" ] && echo " (taskset -c $cpus, the X server too)")"
printf "%-18s %8s %12s\n" "" "fps" "CPU ms/frame"
report "bare loop" "$work/bare.txt"
report "mizlgroth_$profile" "$work/game.txt"
awk 'NR == FNR { bare = $6 / $2; next }
     { fps = $2 / ($4 / 1000); game = $6 / $2; ratio = game / bare
       printf "game speed %.0f %% of 60 frames a second; CPU per frame %.2f x the bare loop; ", 100 * (fps > 60 ? 60 : fps) / 60, ratio
       ok = fps >= 60 && fps <= 62.5 && ratio <= 1.25
       print ok ? "target met (60..62.5 fps, within 1.25 x)" : "target missed (60..62.5 fps, within 1.25 x)" }' \
    "$work/bare.txt" "$work/game.txt"
