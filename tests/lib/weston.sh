# weston nested in a private Xvfb for the scripts that run the game on Wayland alone, sourced
# after xvfb.sh (its xvfb_start and wait_for):
#   weston_start <work dir> <output WxH>   starts Xvfb (2560x1440) and, in it, weston with one
#                                          output of that size on the socket wayland-mizl, in a
#                                          runtime folder of its own; sets xvfb_pid, weston_pid
#                                          and XDG_RUNTIME_DIR; returns 1, saying why, when
#                                          either did not start
# weston's output is one X window of its own, which takes the keys for what it shows. A blue
# background and no panel leave the game's window the only black on it. Painted with pixman,
# weston takes a tenth of the processor time of GL on llvmpipe under the running game.
weston_start() {
    local work=$1 output=$2
    xvfb_start "$work" 2560x1440x24 || { echo "Xvfb did not start"; return 1; }
    unset SDL_VIDEODRIVER
    wait_for 60 xdpyinfo > /dev/null 2>&1 || { echo "no connection to Xvfb on $DISPLAY"; return 1; }
    export XDG_RUNTIME_DIR=$work/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    printf '[shell]\nbackground-color=0xff0000ff\npanel-position=none\n' > "$work/weston.ini"
    weston --backend=x11-backend.so --use-pixman --socket=wayland-mizl --width="${output%x*}" \
        --height="${output#*x}" --idle-time=0 --config="$work/weston.ini" > "$work/weston.txt" 2>&1 &
    weston_pid=$!
    _weston_up() { [[ -S $XDG_RUNTIME_DIR/wayland-mizl ]] && xdotool search --classname weston > /dev/null 2>&1; }
    wait_for 60 _weston_up || { echo "weston did not start: $(cat "$work/weston.txt")"; return 1; }
}
