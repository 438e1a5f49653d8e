# A private Xvfb server for the scripts that run a real program, sourced by them:
#   xvfb_start <work dir> [screen]   starts it (default screen 2560x1440x24), sets xvfb_pid,
#                                    DISPLAY and SDL_VIDEODRIVER; returns 1 when it did not start
#   wait_for <seconds> <command...>  polls the command until it succeeds, at most that long
#   quit_with_escape <window> <pid>  presses Escape in the window until the process has ended
#   reap_game                        waits for the program $game_pid, sets game_status to how
#                                    it ended and forgets the pid, so that no cleanup kills it
# Xvfb writes its display number to a pipe once it takes clients; that can take a while on a
# busy machine. -noreset: screenshot tools come and go as clients, and a server that resets
# whenever its last client leaves can refuse the game's connection in that moment. SDL is held
# to X11: without a display it would quietly draw in the terminal.
xvfb_start() {
    local pipe="$1/display" number=""
    mkfifo "$pipe"
    Xvfb -displayfd 3 -screen 0 "${2:-2560x1440x24}" -nolisten tcp -noreset 3>"$pipe" \
        >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 120 number < "$pipe" || true
    rm -f "$pipe"
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
    export SDL_VIDEODRIVER=x11
}

wait_for() {
    local until=$((SECONDS + $1))
    shift
    while ((SECONDS < until)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}

# The logo screen reads keys only from its 62nd frame on, so one Escape may come too early.
quit_with_escape() {
    local window=$1 pid=$2
    _escape_ended() {
        xdotool windowfocus "$window" key Escape > /dev/null 2>&1
        ! kill -0 "$pid" 2> /dev/null
    }
    wait_for 60 _escape_ended
}

reap_game() {
    wait "$game_pid"
    game_status=$?
    game_pid=""
}
