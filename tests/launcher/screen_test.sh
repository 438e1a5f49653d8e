#!/usr/bin/env bash
# The installed launcher on a private Xvfb screen of a given size: the program it starts, the
# size of the window and the monitor it is on, the SDL 1.2 library it runs on, the title picture
# read back from the window at that scale (k x k blocks at kx), and Escape ending the game with
# status 0. The cases are the table MIZL_LAUNCHER_SCREENS in tests/launcher/CMakeLists.txt.
#   screen_test.sh <build dir> <screen WxH> <program> <window WxH> <classic|compat>
#                  [VAR=value ...] [stderr=TEXT] [root=NAME:FORMAT:VALUE ...] [wm=openbox]
#                  [monitors=WxH+X+Y,WxH+X+Y... on=WxH+X+Y] [dock=X,Y,W,H,EDGE ...]
#                  [depth=D] [env=VAR=value ...] [untouched=NAME] [-- launcher args]
# VAR=value goes into the launcher's environment; stderr=TEXT must be on its standard error;
# root=... sets a property on the root window first, as a window manager would (xprop -f; @work
# in it is the test's work folder); wm=openbox runs that window manager. monitors=... splits the
# screen into those monitors (xrandr --setmonitor), and the window, with its frame where a
# window manager runs, must be wholly on the monitor on=... names (the whole screen unless
# given). dock=... maps a panel there that reserves its strip along that edge of the screen
# (top, bottom, left or right), as panels do. depth=D: the screen's bits a pixel (24 unless
# given). env=VAR=value must be in the started program's environment; untouched=NAME: no file
# of that name may appear in the work folder.
# It installs the build the way the Debian package lays it out: the launcher in games/, the
# programs and the screen reader in lib/games/mizlgroth/. Without a window manager the usable
# area is the screen.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xvfb.sh"
build=$1 screen=$2 program=$3 window=$4 library=$5
shift 5
source "$here/../lib/cleanup.sh"
settings=()
root_props=()
docks=()
program_env=()
said=""
wm=""
monitors=""
depth=24
untouched=""
on="$screen+0+0"
while (($# > 0)) && [[ $1 != -- ]]; do
    case $1 in
    stderr=*) said=${1#stderr=} ;;
    monitors=*) monitors=${1#monitors=} ;;
    on=*) on=${1#on=} ;;
    root=*) root_props+=("${1#root=}") ;;
    wm=*) wm=${1#wm=} ;;
    dock=*) docks+=("${1#dock=}") ;;
    depth=*) depth=${1#depth=} ;;
    env=*) program_env+=("${1#env=}") ;;
    untouched=*) untouched=${1#untouched=} ;;
    *) settings+=("$1") ;;
    esac
    shift
done
(($# > 0)) && shift
args=("$@")

cleanup_start mizl-launcher
xvfb_pid="" wm_pid="" game_pid="" dock_pids=()
cleanup_kill TERM xvfb_pid
cleanup_kill TERM wm_pid
cleanup_kill KILL game_pid
fail() {
    echo "FAIL ($screen${args[*]:+ ${args[*]}}): $*"
    [ -f "$work/err.txt" ] && sed 's/^/  launcher: /' "$work/err.txt"
    exit 1
}

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
mkdir -p "$prefix/games" "$prefix/lib/games/mizlgroth"
mv "$prefix/bin/mizlgroth" "$prefix/games/"
mv "$prefix/bin/mizlgroth_hd" "$prefix/bin/mizlgroth_wqhd" "$prefix/bin/mizlgroth_screen" \
    "$prefix/lib/games/mizlgroth/"

xvfb_start "$work" "${screen}x$depth" || fail "Xvfb did not start"
unset SDL_VIDEODRIVER   # the launcher leaves the video driver to SDL
wait_for 60 xdpyinfo > /dev/null 2>&1 || fail "no connection to Xvfb on $DISPLAY"
if [[ -n $monitors ]]; then
    # The first monitor takes over Xvfb's one output; the others show no output of their own.
    output=screen n=0
    IFS=, read -r -a split <<< "$monitors"
    for m in "${split[@]}"; do
        IFS='x+' read -r mw mh mx my <<< "$m"
        # Sizes in millimetres at 96 dots an inch.
        xrandr --setmonitor "mizl$n" "$mw/$((mw * 254 / 960))x$mh/$((mh * 254 / 960))+$mx+$my" \
            "$output" > /dev/null || fail "xrandr --setmonitor $m"
        output=none n=$((n + 1))
    done
    [[ $(xrandr --listmonitors | head -n1) == "Monitors: $n" ]] ||
        fail "the monitors are not $monitors: $(xrandr --listmonitors)"
fi
if [[ -n $wm ]]; then
    command -v "$wm" > /dev/null || fail "$wm is not installed"
    "$wm" --sm-disable > "$work/wm.txt" 2>&1 &
    wm_pid=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }
    wait_for 30 wm_running || fail "$wm did not start: $(cat "$work/wm.txt")"
fi
for p in "${root_props[@]}"; do
    IFS=: read -r name format value <<< "$p"
    xprop -root -f "$name" "$format" -set "$name" "${value//@work/$work}" || fail "cannot set $name"
done
# Each panel mapped and, where a window manager runs, managed by it: in its list of clients.
for d in "${docks[@]}"; do
    IFS=, read -r dx dy dw dh edge <<< "$d"
    n=${#dock_pids[@]}
    "$build/tests/launcher/dock_window" "$dx" "$dy" "$dw" "$dh" "$edge" > "$work/dock$n.txt" &
    dock_pids+=($!)
    eval "dock_pid_$n=\$!"
    cleanup_kill KILL "dock_pid_$n"
    dock_mapped() { [[ -s $work/dock$n.txt ]]; }
    wait_for 30 dock_mapped || fail "the panel at $d was not mapped"
    dock_id=$(cat "$work/dock$n.txt")
    dock_managed() { xprop -root _NET_CLIENT_LIST 2> /dev/null | grep -q -i "${dock_id#0x}"; }
    [[ -z $wm ]] || wait_for 30 dock_managed || fail "$wm does not manage the panel at $d"
done

# The disk driver: sdl12-compat must not run on SDL2's dummy one.
env "${settings[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
    "$prefix/games/mizlgroth" "${args[@]}" > "$work/out.txt" 2> "$work/err.txt" &
game_pid=$!

# The game's window: the viewable one of its class (sdl12-compat replaces its first window
# while it sets the video mode, so the window is looked up each time).
game_window() {
    local w
    for w in $(xdotool search --classname "^$program\$" 2> /dev/null); do
        xwininfo -id "$w" 2> /dev/null | grep -q "Map State: IsViewable" && { echo "$w"; return 0; }
    done
    return 1
}
window_size() {
    xwininfo -id "$1" 2> /dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
has_window() { kill -0 "$game_pid" 2> /dev/null && game_window > /dev/null; }
wait_for 60 has_window || fail "no $program window: $(xwininfo -root -tree | grep mizlgroth)"
for other in mizlgroth_hd mizlgroth_wqhd; do
    [[ $other == "$program" ]] && continue
    xdotool search --classname "^$other\$" > /dev/null 2>&1 && fail "$other started"
done
[[ -z $said ]] || grep -q -F -- "$said" "$work/err.txt" || fail "the launcher did not say \"$said\""
[[ -z $untouched || ! -e $work/$untouched ]] || fail "a property of the X server ran as a command"
for e in "${program_env[@]}"; do
    tr '\0' '\n' < "/proc/$game_pid/environ" | grep -q -x -F -- "$e" ||
        fail "the program's environment has no $e"
done
win=$(game_window)
got=$(window_size "$win")
[[ $got == "$window" ]] || fail "window $got, wanted $window"

# The window, and the frame the window manager put around it, wholly on the monitor.
fl=0 fr=0 ft=0 fb=0
if [[ -n $wm ]]; then
    has_frame() { xprop -id "$win" _NET_FRAME_EXTENTS 2> /dev/null | grep -q ' = '; }
    wait_for 30 has_frame || fail "$wm gave the window no frame"
    read -r fl fr ft fb <<< "$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.* = //; s/,//g')"
fi
IFS='x+' read -r ow oh ox oy <<< "$on"
window_on_monitor() {
    read -r wx wy <<< "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')"
    ((wx - fl >= ox && wy - ft >= oy && wx + ${got%x*} + fr <= ox + ow && wy + ${got#*x} + fb <= oy + oh))
}
# A window manager may move the window once more as it maps it.
wait_for 10 window_on_monitor ||
    fail "the window ($got at $wx,$wy, frame $fl $fr $ft $fb) is not wholly on the monitor $on"

maps=$(cat "/proc/$game_pid/maps")
if [[ $library == compat ]]; then
    grep -q "sdl12-compat/libSDL-1.2" <<< "$maps" || fail "not on sdl12-compat"
else
    grep -q "libSDL-1.2" <<< "$maps" || fail "no SDL 1.2 loaded"
    grep -q "sdl12-compat" <<< "$maps" && fail "on sdl12-compat, wanted classic SDL 1.2"
fi

# The title picture, read back. At a whole scale k every game pixel must be a k x k block and
# the picture's rows above the prompt exactly those of the picture; below 1x, scaled back up,
# close to them (the smooth scaler blends neighbours).
# The game's window in game pixels, from the launcher's own table of the profiles' sizes.
read -r game_w game_h <<< "$(source "$prefix/games/mizlgroth" && mizl_window_size "${program#mizlgroth_}")"
win_w=${window%x*} win_h=${window#*x}
title="$here/../../assets/pictures/title.pgm"
pic_x=$((game_w / 2 - 160)) pic_y=$((game_h / 2 - 160)) pic_rows=$((160 + 60))
convert "$title" -crop "320x${pic_rows}+0+0" +repage "$work/title_top.pgm"
scale_k=0
# A screen of fewer than 24 bits a pixel has no exact greys: close to them, as below 1x.
((depth >= 24 && win_w % game_w == 0 && win_h % game_h == 0 && win_w / game_w == win_h / game_h)) &&
    scale_k=$((win_w / game_w))

shot() { xwd -id "$win" -silent 2> /dev/null | convert xwd:- -colorspace gray "$work/window.pgm" 2> /dev/null; }
title_exact() {
    shot || return 1
    local down="-sample ${game_w}x${game_h}!"
    # shellcheck disable=SC2086
    convert "$work/window.pgm" $down -crop "320x${pic_rows}+${pic_x}+${pic_y}" +repage "$work/got.pgm" &&
        [[ $(compare -metric AE "$work/got.pgm" "$work/title_top.pgm" null: 2>&1) == 0 ]]
}
title_close() {
    shot || return 1
    convert "$work/window.pgm" -resize "${game_w}x${game_h}!" \
        -crop "320x${pic_rows}+${pic_x}+${pic_y}" +repage "$work/got.pgm" || return 1
    local rmse
    rmse=$(compare -metric RMSE "$work/got.pgm" "$work/title_top.pgm" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "$rmse" > "$work/rmse.txt"
    awk -v e="$rmse" 'BEGIN { exit !(e < 0.12) }'
}
if ((scale_k > 0)); then
    wait_for 60 title_exact || fail "the title picture is not read back exactly at ${scale_k}x"
    if ((scale_k > 1)); then
        convert "$work/window.pgm" -sample "${game_w}x${game_h}!" -sample "${win_w}x${win_h}!" "$work/blocks.pgm"
        blocks=$(compare -metric AE "$work/window.pgm" "$work/blocks.pgm" null: 2>&1)
        [[ $blocks == 0 ]] || fail "$blocks pixels differ from their ${scale_k}x${scale_k} block"
    fi
else
    wait_for 60 title_close || fail "the title picture scaled back is not close (RMSE $(cat "$work/rmse.txt"))"
fi

# Escape until it quits: the logo screen reads keys only from its 62nd frame on.
quit_sent() {
    local w
    w=$(game_window) && xdotool windowfocus "$w" key Escape > /dev/null 2>&1
    ! kill -0 "$game_pid" 2> /dev/null
}
wait_for 60 quit_sent || fail "$program did not quit on Escape"
reap_game
((game_status == 0)) || fail "ended with status $game_status"
echo "ok: $screen${monitors:+ ($monitors)}${args[*]:+ ${args[*]}} starts $program in a $window window at $wx,$wy on $on on $library SDL 1.2, quits with 0"
