#!/usr/bin/env bash
# The launcher's choice of program and scale and its usable area from monitor, work area and
# window frame, from the table of cases it shares with the page (its rows of ratio 1); then its
# command line and the settings it hands the program it starts (a stand-in program that
# prints them), which need no X server.
#   rule_test.sh <launcher> <fit_cases.txt>
set -u
launcher=$1 cases=$2
# shellcheck source=../../launcher/mizlgroth.in
source "$launcher"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The table: "fit W H RATIO [PROFILE] | PROGRAM SCALE" and "usable ... | W H" (fit_cases.txt).
fits=0 usables=0
while read -r kind given; do
    given=${given%%#*}
    wanted=${given#*|}
    given=${given%%|*}
    read -r -a wanted_words <<< "$wanted"
    wanted=${wanted_words[*]}
    case $kind in
    fit)
        read -r w h ratio profile <<< "$given"
        [[ $ratio == 1 ]] || continue
        got=$(mizl_fit "$w" "$h" "$profile")
        fits=$((fits + 1))
        ;;
    usable)
        # shellcheck disable=SC2086  # the words are the arguments
        got=$(mizl_usable $given)
        usables=$((usables + 1))
        ;;
    *) continue ;;
    esac
    [[ $got == "$wanted" ]] || fail "$kind $given: got '$got', wanted '$wanted'"
done < "$cases"
((fits > 0 && usables > 0)) || fail "no fit or usable rows read from $cases"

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
    "2 1 :97 --scale 8.01"
    "2 1 :97 --scale -1"
    "2 1 :97 --scale 1.5x"
    "2 1 :97 --scale=two"
    "2 1 :97 --profile hd extra"
    "2 1 - --scale 0"             # a bad value is refused before the display is looked for
    "1 1 - "
    "1 1 - --profile wqhd --scale 2"
    "1 1 - --scale 8"             # both ends of the range are allowed
    "1 1 - --scale 0.1"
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

# What the started program gets: the launcher beside two stand-ins that print their name and
# the settings for SDL, and a stand-in sdl12-compat folder. DISPLAY names an X server that
# does not exist (the screen cannot be read: 1x unless --scale says otherwise); "wayland" runs
# with WAYLAND_DISPLAY alone.
mkdir -p "$work/bin" "$work/compat"
cp "$launcher" "$work/bin/mizlgroth"
: > "$work/compat/libSDL-1.2.so.0"
for p in hd wqhd; do
    cat > "$work/bin/mizlgroth_$p" << 'EOF_STUB'
#!/bin/sh
echo "program=${0##*/}"
env | grep -E '^(SDL_RENDER_DRIVER|SDL_FRAMEBUFFER_ACCELERATION|SDL12COMPAT_WINDOW_SCALING|SDL12COMPAT_SCALE_METHOD|LD_LIBRARY_PATH)=' | sort
EOF_STUB
    chmod +x "$work/bin/mizlgroth_$p"
done
# A decimal-comma locale of its own (German), built where the locale sources are installed:
# the scale the program gets must not follow the player's locale.
comma_locale=""
if [[ -e /usr/share/i18n/locales/de_DE ]]; then
    mkdir -p "$work/locale"
    localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" > /dev/null 2>&1 ||
        fail "localedef could not build de_DE.UTF-8"
    [[ $(LOCPATH=$work/locale LC_ALL=de_DE.UTF-8 awk 'BEGIN { print 0.5 }') == "0,5" ]] ||
        fail "de_DE.UTF-8 from localedef writes no decimal comma"
    comma_locale="LOCPATH=$work/locale LANG=de_DE.UTF-8"
else
    echo "note: no locale sources (package locales): the decimal-comma cases are left out"
fi

# display | launcher args | player's settings | what the program must see, ^ between lines
# (@compat: the stand-in sdl12-compat folder; @comma: the player's decimal-comma locale)
started_cases=(
    "x11     | --scale 1        | | program=mizlgroth_hd"
    "x11     | --scale 2        | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    "x11     | --scale 8        | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest^SDL12COMPAT_WINDOW_SCALING=8^SDL_RENDER_DRIVER=opengles2"
    "x11     | --scale 1.5      | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "x11     | --scale 0.5 --profile wqhd | | program=mizlgroth_wqhd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear^SDL12COMPAT_WINDOW_SCALING=0.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "x11     | --scale 2.0      | SDL_RENDER_DRIVER=opengl | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengl"
    "wayland |                  | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat"
    "wayland | --scale 1.5      | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_RENDER_DRIVER=software"
)
[[ -n $comma_locale ]] && started_cases+=(
    "x11     | --scale 0.75     | @comma | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear^SDL12COMPAT_WINDOW_SCALING=0.75^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "x11     | --scale 1.5      | @comma | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "x11     | --scale 2.0      | @comma | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
)
for c in "${started_cases[@]}"; do
    IFS='|' read -r display args settings wanted <<< "$c"
    read -r display <<< "$display"
    read -r -a args <<< "$args"
    read -r -a settings <<< "${settings//@comma/$comma_locale}"
    read -r wanted <<< "$wanted"
    wanted=${wanted//@compat/$work/compat}
    if [[ $display == wayland ]]; then
        displays=(-u DISPLAY WAYLAND_DISPLAY=wayland-mizl)
    else
        displays=(-u WAYLAND_DISPLAY DISPLAY=:97)
    fi
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u LD_LIBRARY_PATH -u LC_ALL \
        -u LC_NUMERIC "${displays[@]}" \
        MIZL_SDL12_COMPAT="$work/compat" "${settings[@]}" \
        "$work/bin/mizlgroth" "${args[@]}" > "$work/out" 2> "$work/err"
    got=$(tr '\n' '^' < "$work/out")
    [[ $got == "$wanted^" ]] ||
        fail "mizlgroth ${args[*]} ($display ${settings[*]}): the program saw '${got%^}', wanted '$wanted' ($(cat "$work/err"))"
done

((failures == 0)) || exit 1
echo "ok: $fits fits, $usables usable areas, ${#option_cases[@]} command lines, ${#started_cases[@]} started programs"
