# The shell tests' report, sourced: `fail <what>` counts a failed check and says it, `ok <what>`
# ends a section and says what it showed, unless one of its checks failed. A test ends with
#   ((failures == 0)) || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
checked=0
ok() {
    ((failures == checked)) && echo "ok: $*"
    checked=$failures
}
