#!/usr/bin/env bash
# cmake --install puts both programs and the launcher into <prefix>/bin, and the installed
# launcher starts the program that fits the screen: wqhd on a 2560 x 1440 screen, hd on a
# 1920 x 1080 one. Each screen is a private Xvfb on a display number it picks itself.
#   install_test.sh <build dir>
set -u
source "$(dirname "$0")/../../tools/xvfb.sh"
build=$1
prefix=$(mktemp -d /tmp/mizl-install-XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$prefix"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
for p in mizlgroth mizlgroth_wqhd mizlgroth_hd; do
    [ -x "$prefix/bin/$p" ] || fail "$p is not in $prefix/bin"
done

# Waits, polling, for the condition "$@" to hold; at most $1 seconds.
wait_for() {
    local limit=$1
    shift
    local until=$((SECONDS + limit))
    while ((SECONDS < until)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

launches() {
    local screen=$1 wanted=$2 other=$3
    xvfb_start "$prefix" "$screen" || fail "Xvfb did not start"
    wait_for 60 xdpyinfo > /dev/null 2>&1 || fail "no connection to Xvfb on $DISPLAY"

    SDL_AUDIODRIVER=dummy "$prefix/bin/mizlgroth" > "$prefix/out.txt" 2>&1 &
    game_pid=$!
    wait_for 60 bash -c "xwininfo -root -tree | grep -q '(\"$wanted\" '" ||
        fail "no $wanted window on a $screen screen: $(cat "$prefix/out.txt"; xwininfo -root -tree)"
    xwininfo -root -tree | grep -q "(\"$other\" " && fail "$other started on a $screen screen"
    # Escape until it quits: the logo screen reads keys only from its 62nd frame on.
    local win
    win=$(xwininfo -root -tree | awk "/\\(\"$wanted\" / { print \$1; exit }")
    quit_sent() {
        xdotool windowfocus "$win" key Escape > /dev/null 2>&1
        ! kill -0 "$game_pid" 2> /dev/null
    }
    wait_for 60 quit_sent || fail "$wanted did not quit"
    wait "$game_pid"
    local status=$?
    game_pid=""
    ((status == 0)) || fail "$wanted ended with status $status"

    kill "$xvfb_pid"
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=""
    echo "ok: $screen starts $wanted"
}

launches 2560x1440x24 mizlgroth_wqhd mizlgroth_hd
launches 1920x1080x24 mizlgroth_hd mizlgroth_wqhd
echo "ok: installed into $prefix/bin"
