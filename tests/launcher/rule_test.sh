#!/usr/bin/env bash
# The launcher's choice of program and scale, as a table of usable areas, and its usable area
# from monitor, work area and window frame; then its command line, which needs no X server.
#   rule_test.sh <launcher>
set -u
launcher=$1
# shellcheck source=../../launcher/mizlgroth
source "$launcher"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# usable area [profile] | program and scale
fit_cases=(
    "1920 1080      | hd 1"      # a full HD screen
    "2560 1440      | wqhd 1"
    "3840 2160      | hd 2"      # 3800 x 1960 beats wqhd's 2500 x 1300
    "1366 768       | hd 0.71"   # the laptop: 1349 x 695
    "1900 980       | hd 1"      # exactly hd
    "1899 980       | hd 0.99"   # one pixel short: scaled down, not cut
    "1900 979       | hd 0.99"
    "2500 1300      | wqhd 1"    # exactly wqhd
    "2499 1300      | hd 1"
    "3800 1960      | hd 2"
    "3799 1960      | wqhd 1"    # hd 2x one pixel too wide
    "5000 2600      | wqhd 2"
    "5700 2940      | hd 3"
    "7500 3900      | wqhd 3"
    "10000 5200     | wqhd 4"    # hd 5x fits too, but 9500 x 4900 is the smaller window
    "1920 1053      | hd 1"      # a full HD work area less a panel and a title bar
    "2560 1373      | wqhd 1"
    "1280 1024      | hd 0.67"   # the width decides
    "1900 490       | hd 0.50"   # the height decides
    "100 50         | hd 0.10"   # never below a tenth
    "0 0            | hd 0.10"
    "1920 1080 wqhd | wqhd 0.76" # a profile fixed: its own fit-down scale
    "3840 2160 wqhd | wqhd 1"
    "3840 2160 hd   | hd 2"
    "1366 768 wqhd  | wqhd 0.54"
    "5000 2600 hd   | hd 2"
)
for c in "${fit_cases[@]}"; do
    given=${c%%|*} wanted=${c#*| }
    # shellcheck disable=SC2086  # the words are the arguments
    got=$(mizl_fit $given)
    [[ $got == "$wanted" ]] || fail "mizl_fit $given: got '$got', wanted '$wanted'"
done

# monitor (x y w h), work area (x y w h or -), frame (l r t b or -) | usable area
usable_cases=(
    "0 0 1920 1080 - -                            | 1920 1080"  # no window manager
    "0 0 1920 1080 0 0 1920 1080 0 0 0 0          | 1920 1080"  # borderless frames
    "0 0 1920 1080 0 27 1920 1053 4 4 36 4        | 1912 1013"  # a top panel and a title bar
    "0 0 1366 768 0 0 1366 728 1 1 22 4           | 1364 702"   # a bottom panel
    "1920 0 2560 1440 0 0 4480 1400 0 0 30 0      | 2560 1370"  # the right one of two monitors
    "0 0 1920 1080 0 0 4480 1440 -                | 1920 1080"  # a work area wider than the monitor
    "0 0 100 100 0 0 100 100 60 60 0 0            | 0 100"      # never negative
)
for c in "${usable_cases[@]}"; do
    given=${c%%|*} wanted=${c#*| }
    # shellcheck disable=SC2086
    got=$(mizl_usable $given)
    [[ $got == "$wanted" ]] || fail "mizl_usable $given: got '$got', wanted '$wanted'"
done

# The command line: exit status and the number of lines on standard error. A bad option or
# value is refused before anything looks at the display, so DISPLAY is set to one that does
# not exist; without any display the launcher stops with status 1.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# status lines display args...
option_cases=(
    "2 1 :97 --size"
    "2 1 :97 --profile"
    "2 1 :97 --profile uhd"
    "2 1 :97 --scale"
    "2 1 :97 --scale 0"
    "2 1 :97 --scale 0.05"
    "2 1 :97 --scale 9"
    "2 1 :97 --scale -1"
    "2 1 :97 --scale 1.5x"
    "2 1 :97 --scale=two"
    "2 1 :97 --profile hd extra"
    "2 1 - --scale 0"             # a bad value is refused before the display is looked for
    "1 1 - "
    "1 1 - --profile wqhd --scale 2"
    "0 0 - --help"
)
for c in "${option_cases[@]}"; do
    read -r status lines display args <<< "$c"
    # shellcheck disable=SC2086
    if [[ $display == - ]]; then
        env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" $args > "$work/out" 2> "$work/err"
    else
        env -u WAYLAND_DISPLAY DISPLAY="$display" "$launcher" $args > "$work/out" 2> "$work/err"
    fi
    got=$?
    ((got == status)) || fail "mizlgroth $args (display $display): status $got, wanted $status"
    n=$(wc -l < "$work/err")
    ((n == lines)) || fail "mizlgroth $args: $n lines on standard error, wanted $lines: $(cat "$work/err")"
done
grep -q -- "--profile hd|wqhd" "$work/out" || fail "--help does not show the options"
env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" 2>&1 | grep -q "DISPLAY" ||
    fail "without a display the launcher does not say so"
env DISPLAY=:97 "$launcher" --bad 2>&1 | grep -q "^usage: mizlgroth " || fail "no usage line"

((failures == 0)) || exit 1
echo "ok: ${#fit_cases[@]} fits, ${#usable_cases[@]} usable areas, ${#option_cases[@]} command lines"
