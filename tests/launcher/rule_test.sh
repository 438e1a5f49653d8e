#!/usr/bin/env bash
# The launcher's choice of program and scale and its usable area from monitor, work area and
# window frame, from the table of cases it shares with the page (its rows of ratio 1); then its
# command line and the settings it hands the program it starts (a stand-in program that
# prints them), which need no X server.
# The rule's rows include a dock on the right; the command line the ends of --scale's range
# (0.1 and 8, allowed) and empty values (refused). Handed to the program: OpenGL ES 2 at whole
# scales, the software renderer with SDL_FRAMEBUFFER_ACCELERATION=0 at fractional ones, a
# player's own renderer kept, WAYLAND_DISPLAY alone starting hd on sdl12-compat (a stand-in
# sdl12-compat folder). The screen comes from stand-in xdpyinfo and xprop (one monitor, two, a
# work area and frame, a dead server, none) for the window's position and the scales too large
# for the screen, and the scale is handed over under a German decimal-comma locale built with
# localedef.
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
# status lines display args... (as the shell reads them: '' is an empty argument)
option_cases=(
    "2 1 :97 --scale ''"           # an empty value is a bad value too
    "2 1 :97 --scale="
    "2 1 :97 --profile ''"
    "2 1 :97 --profile="
    "2 1 - --profile= --scale 2"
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
    read -r status lines display words <<< "$c"
    eval "args=($words)"
    if [[ $display == - ]]; then
        env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" "${args[@]}" > "$work/out" 2> "$work/err"
    else
        env -u WAYLAND_DISPLAY DISPLAY="$display" "$launcher" "${args[@]}" > "$work/out" 2> "$work/err"
    fi
    got=$?
    ((got == status)) || fail "mizlgroth $words (display $display): status $got, wanted $status"
    n=$(wc -l < "$work/err")
    ((n == lines)) || fail "mizlgroth $words: $n lines on standard error, wanted $lines: $(cat "$work/err")"
    ((status != 2)) || grep -q "^usage: mizlgroth " "$work/err" || fail "mizlgroth $words: no usage line"
done
grep -q -- "--profile hd|wqhd" "$work/out" || fail "--help does not show the options"
env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" 2>&1 | grep -q "DISPLAY" ||
    fail "without a display the launcher does not say so"
env DISPLAY=:97 "$launcher" --bad 2>&1 | grep -q "^usage: mizlgroth " || fail "no usage line"

# What the started program gets: the launcher beside two stand-ins that print their name and
# the settings for SDL, and a stand-in sdl12-compat folder. The X server is a stand-in too:
# xdpyinfo and xprop that report the screen of the case.
#   none                    no xdpyinfo on the path (the screen cannot be read)
#   dead                    DISPLAY names a server that does not answer
#   W×H                     one monitor, no window manager
#   W×H+X+Y,W×H+X+Y,...     monitors (Xinerama heads)
#   ... wm=X,Y,W,H/L,R,T,B  a window manager's work area and the frame of the active window
#   wayland                 WAYLAND_DISPLAY alone
mkdir -p "$work/bin" "$work/compat" "$work/x11" "$work/bare"
cp "$launcher" "$work/bin/mizlgroth"
: > "$work/compat/libSDL-1.2.so.0"
for p in hd wqhd; do
    cat > "$work/bin/mizlgroth_$p" << 'EOF_STUB'
#!/bin/sh
echo "program=${0##*/}"
env | grep -E '^(SDL_RENDER_DRIVER|SDL_FRAMEBUFFER_ACCELERATION|SDL12COMPAT_WINDOW_SCALING|SDL12COMPAT_SCALE_METHOD|LD_LIBRARY_PATH|SDL_VIDEO_WINDOW_POS|SDL_VIDEO_CENTERED)=' | LC_ALL=C sort
EOF_STUB
    chmod +x "$work/bin/mizlgroth_$p"
done
cat > "$work/x11/xdpyinfo" << EOF_STUB
#!/bin/sh
[ -e "$work/x11/dead" ] && { echo "xdpyinfo:  unable to open display \"\$DISPLAY\"." >&2; exit 1; }
cat "$work/x11/xdpyinfo.txt"
EOF_STUB
cat > "$work/x11/xprop" << EOF_STUB
#!/bin/sh
for last; do :; done
grep "^\$last(" "$work/x11/xprop.txt" || echo "\$last:  not found."
EOF_STUB
chmod +x "$work/x11/xdpyinfo" "$work/x11/xprop"
# The path without xdpyinfo: only what the launcher and the stand-ins run.
for tool in bash env awk dirname readlink grep sort; do
    ln -s "$(command -v "$tool")" "$work/bare/$tool"
done
stand_in_screen() {
    local monitors=${1%% *} wm="" heads=() m w h x y x1=0 y1=0 i=0
    [[ $1 == *" wm="* ]] && wm=${1#* wm=}
    rm -f "$work/x11/dead"
    : > "$work/x11/xprop.txt"
    [[ $monitors == dead ]] && { : > "$work/x11/dead"; return; }
    IFS=, read -r -a heads <<< "$monitors"
    : > "$work/x11/heads.txt"
    for m in "${heads[@]}"; do
        IFS='x+' read -r w h x y <<< "$m"
        ((x + w > x1)) && x1=$((x + w))
        ((${y:-0} + h > y1)) && y1=$((${y:-0} + h))
        [[ -n $x ]] && echo "  head #$((i++)): ${w}x$h @ $x,$y" >> "$work/x11/heads.txt"
    done
    { echo "  dimensions:    ${x1}x$y1 pixels (500x300 millimeters)"
      [[ -s $work/x11/heads.txt ]] && { echo "XINERAMA version 1.1 opcode: 141"; cat "$work/x11/heads.txt"; }
    } > "$work/x11/xdpyinfo.txt"
    if [[ -n $wm ]]; then
        { echo "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x400001"
          echo "_NET_WORKAREA(CARDINAL) = ${wm%/*}" | sed 's/,/, /g'
          echo "_NET_CURRENT_DESKTOP(CARDINAL) = 0"
          echo "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400002"
          echo "_NET_FRAME_EXTENTS(CARDINAL) = ${wm#*/}" | sed 's/,/, /g'
        } > "$work/x11/xprop.txt"
    fi
}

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

# screen | launcher args | player's settings | status | what it says on standard error (one
# line holding this, or nothing) | what the program must see, ^ between lines, nothing when it
# is not started. @compat: the stand-in sdl12-compat folder; @comma: a decimal-comma locale;
# @whole2 and @smooth: the settings of a whole and of a fractional scale (scale elsewhere).
whole=LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest
smooth=LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear
started_cases=(
    # Without xdpyinfo: the program and scale it says, 1x unless --scale says otherwise.
    "none    | --scale 1        | | 0 | starting mizlgroth_hd at 1x | program=mizlgroth_hd"
    "none    | --scale 2        | | 0 | starting mizlgroth_hd at 2x | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    "none    | --scale 8        | | 0 | starting mizlgroth_hd at 8x | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=8^SDL_RENDER_DRIVER=opengles2"
    "none    | --scale 1.5      | | 0 | starting mizlgroth_hd at 1.5x | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "none    | --scale 0.5 --profile wqhd | | 0 | starting mizlgroth_wqhd at 0.5x | program=mizlgroth_wqhd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "none    | --scale 2.0      | SDL_RENDER_DRIVER=opengl | 0 | at 2x | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengl"
    "none    |                  | | 0 | starting mizlgroth_hd at 1x | program=mizlgroth_hd"
    "wayland |                  | | 0 | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat"
    "wayland | --scale 1.5      | | 0 | | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_RENDER_DRIVER=software"
    # A display that cannot be opened: said, and nothing started; on Wayland if it is there.
    "dead    |                  | | 1 | cannot open the display :97 |"
    "dead    | --scale 2        | WAYLAND_DISPLAY=wayland-mizl | 0 | starting on Wayland | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    # Centred on the monitor, the frame with it where a window manager runs.
    "1920x1080 |                | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1366x768  |                | | 0 | | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software^SDL_VIDEO_WINDOW_POS=8,36"
    "1920x1080 wm=0,27,1920,1053/4,4,36,4 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=6,43"
    # Two monitors: the window on the larger one, which sized it, whichever side it is on.
    "1920x1080+0+0,3840x2160+1920+0 | | | 0 | | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2^SDL_VIDEO_WINDOW_POS=1940,100"
    "2560x1440+0+0,1920x1080+2560+0 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=30,70"
    "1920x1080+0+0,2560x1440+1920+0 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=1950,70"
    "1920x1080+0+360,2560x1440+1920+0 wm=0,0,4480,1440/1,1,20,1 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=1949,59"
    "1920x1080+0+0,2560x1440+1920+0 | --profile hd | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=2250,230"
    # The player's own position stays.
    "1920x1080+0+0,2560x1440+1920+0 | | SDL_VIDEO_WINDOW_POS=0,0 | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=0,0"
    "1920x1080+0+0,2560x1440+1920+0 | | SDL_VIDEO_CENTERED=1 | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_CENTERED=1"
    # A scale whose window is larger than the screen: the largest that fits, status 2.
    "2560x1440 | --scale 8        | | 2 | the largest scale that fits is 1.02 |"
    "1920x1080 | --profile wqhd --scale 1 | | 2 | the largest scale that fits is 0.76 |"
    "3840x2160 | --scale 2.03     | | 2 | the largest scale that fits is 2.02 |"
    "3840x2160 | --scale 2.02     | | 0 | | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=2.02^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software^SDL_VIDEO_WINDOW_POS=1,90"
    "1920x1080+0+0,3840x2160+1920+0 | --scale 3 | | 2 | the largest scale that fits is 2.02 |"
    "1920x1080 wm=0,0,1920,1040/1,1,20,1 | --scale 1 | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=9,19"
)
[[ -n $comma_locale ]] && started_cases+=(
    "none    | --scale 0.75     | @comma | 0 | at 0.75x | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.75^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "none    | --scale 1.5      | @comma | 0 | at 1.5x | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=1.5^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software"
    "none    | --scale 2.0      | @comma | 0 | at 2x | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    "1366x768  |                | @comma | 0 | | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software^SDL_VIDEO_WINDOW_POS=8,36"
    "3840x2160 | --scale 2.5      | @comma | 2 | the largest scale that fits is 2.02 |"
)
for c in "${started_cases[@]}"; do
    IFS='|' read -r screen args settings status said wanted <<< "$c"
    read -r screen <<< "$screen"
    read -r -a args <<< "$args"
    read -r -a settings <<< "${settings//@comma/$comma_locale}"
    read -r status <<< "$status"
    read -r said <<< "$said"
    read -r wanted <<< "$wanted"
    wanted=${wanted//@compat/$work/compat}
    case $screen in
    wayland) displays=(-u DISPLAY WAYLAND_DISPLAY=wayland-mizl) ;;
    none) displays=(-u WAYLAND_DISPLAY DISPLAY=:97 PATH="$work/bare") ;;
    *)
        stand_in_screen "$screen"
        displays=(-u WAYLAND_DISPLAY DISPLAY=:97 PATH="$work/x11:$PATH")
        ;;
    esac
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u LD_LIBRARY_PATH -u LC_ALL \
        -u LC_NUMERIC -u SDL_VIDEO_WINDOW_POS -u SDL_VIDEO_CENTERED "${displays[@]}" \
        MIZL_SDL12_COMPAT="$work/compat" "${settings[@]}" \
        "$work/bin/mizlgroth" "${args[@]}" > "$work/out" 2> "$work/err"
    got_status=$?
    got=$(tr '\n' '^' < "$work/out")
    case_name="mizlgroth ${args[*]} ($screen${settings[*]:+ ${settings[*]}})"
    ((got_status == status)) || fail "$case_name: status $got_status, wanted $status"
    [[ ${got%^} == "$wanted" ]] ||
        fail "$case_name: the program saw '${got%^}', wanted '$wanted' ($(cat "$work/err"))"
    if [[ -n $said ]]; then
        [[ $(wc -l < "$work/err") == 1 ]] && grep -q -F -- "$said" "$work/err" ||
            fail "$case_name: said '$(cat "$work/err")', wanted one line with '$said'"
    else
        [[ -s $work/err ]] && fail "$case_name: said '$(cat "$work/err")', wanted nothing"
    fi
done

((failures == 0)) || exit 1
echo "ok: $fits fits, $usables usable areas, ${#option_cases[@]} command lines, ${#started_cases[@]} started programs"
