# The clean-up of a shell test that starts servers and programs, sourced by it:
#   cleanup_start <name>              makes the test's work folder, /tmp/<name>-XXXXXX, in $work,
#                                     and sets the exit trap that cleans up after the test
#   cleanup_kill <signal> <variable>  at exit, sends the signal to the process whose id the
#                                     variable then holds (none when it is empty) and waits for it
#   cleanup_run <function>            at exit, calls the function (a package to purge, say)
# At exit the processes are ended and the functions called in the reverse order of their
# cleanup_kill and cleanup_run (a game before its window manager, both before their X server),
# then the work folder goes, unless MIZL_KEEP_WORK is set. A variable is read at exit, so a test
# that has reaped its program (reap_game in xvfb.sh) and emptied the variable kills nothing of
# somebody else's. The clean-up goes on past whatever fails in it, also under set -e.
cleanup_kills=()
cleanup_start() {
    work=$(mktemp -d "/tmp/$1-XXXXXX")
    trap cleanup_at_exit EXIT
}

cleanup_kill() {
    cleanup_kills+=("$1 $2")
}

cleanup_run() {
    cleanup_kills+=("run $1")
}

cleanup_at_exit() {
    local i signal variable pid
    for ((i = ${#cleanup_kills[@]} - 1; i >= 0; i--)); do
        read -r signal variable <<< "${cleanup_kills[i]}"
        if [[ $signal == run ]]; then
            "$variable" || true
            continue
        fi
        pid=${!variable:-}
        [[ -n $pid ]] || continue
        kill "-$signal" "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    done
    if [[ -n ${MIZL_KEEP_WORK:-} ]]; then
        echo "kept: $work"
    else
        rm -rf "$work"
    fi
}
