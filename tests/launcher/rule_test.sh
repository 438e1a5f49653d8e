#!/usr/bin/env bash
# The launcher's choice of program and scale and its usable area from monitor, work area and
# window frame, from the table of cases it shares with the page (its rows of ratio 1); then its
# command line and the settings it hands the program it starts (a stand-in program that
# prints them) for screens that a stand-in screen reader reports, which need no X server.
# The rule's rows include a dock on the right and work areas off the monitor; the command line
# the ends of --scale's range (0.1 and 8, allowed), four hundred digits and empty values
# (refused), --version. Handed to the program: OpenGL ES 2 at whole scales unless the OpenGL is
# drawn in software, the software renderer with SDL_FRAMEBUFFER_ACCELERATION=0 at fractional
# ones, a player's own renderer kept; on Wayland alone its outputs fitted, on sdl12-compat or
# not at all (a stand-in sdl12-compat folder). The screen reader's report gives one monitor or
# several (the one of the largest fit chooses, a tie to the primary, then the first), work
# areas and frames, 8-bit depths, a dead server, none, and words that are no numbers, which
# must never run; the window's position is clamped to the work area; scales too large for the
# screen are refused, and the scale is handed over under a German decimal-comma locale built
# with localedef.
#   rule_test.sh <launcher> <fit_cases.txt> <version>
set -u
launcher=$1 cases=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/cleanup.sh"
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
cleanup_start mizl-rule
long_scale=$(printf '1%.0s' {1..400})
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
    "2 1 :97 --scale 0.09999"
    "2 1 :97 --scale 9"
    "2 1 :97 --scale 8.01"
    "2 1 :97 --scale 8.000001"
    "2 1 :97 --scale $long_scale"  # four hundred digits are no number of the range either
    "2 1 :97 --scale 0.${long_scale//1/0}1"
    "2 1 :97 --scale -1"
    "2 1 :97 --scale 1.5x"
    "2 1 :97 --scale 1."
    "2 1 :97 --scale .5"
    "2 1 :97 --scale=two"
    "2 1 :97 --profile hd extra"
    "2 1 - --scale 0"             # a bad value is refused before the display is looked for
    "1 1 - "
    "1 1 - --profile wqhd --scale 2"
    "1 1 - --scale 8"             # both ends of the range are allowed
    "1 1 - --scale 0.1"
    "1 1 - --scale 08.000"
    "0 0 - --help"
    "0 0 - --version"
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
    ((got == status)) || fail "mizlgroth ${words:0:40} (display $display): status $got, wanted $status"
    n=$(wc -l < "$work/err")
    ((n == lines)) || fail "mizlgroth ${words:0:40}: $n lines on standard error, wanted $lines: $(cat "$work/err")"
    ((status != 2)) || grep -q "^usage: mizlgroth " "$work/err" || fail "mizlgroth ${words:0:40}: no usage line"
done
"$launcher" --help | grep -q -- "--profile hd|wqhd" || fail "--help does not show the options"
"$launcher" --help | grep -q -- "--version" || fail "--help does not name --version"
[[ $("$launcher" --version) == "mizlgroth $version" ]] ||
    fail "--version says '$("$launcher" --version)', wanted 'mizlgroth $version'"
env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" 2>&1 | grep -q "DISPLAY" ||
    fail "without a display the launcher does not say so"
env DISPLAY=:97 "$launcher" --bad 2>&1 | grep -q "^usage: mizlgroth " || fail "no usage line"

# What the started program gets: the launcher beside two stand-ins that print their name and
# the settings for SDL, a stand-in sdl12-compat folder, and a stand-in screen reader that
# reports the screen of the case (the real reader has its own tests, on real X servers):
#   none                    no screen reader beside the launcher
#   dead                    the X display cannot be opened (status 2); Wayland, where it is
#                           there, has one output of 3840x2160
#   MONITOR,MONITOR,...     each WxH+X+Y, or WxH alone at 0,0; ":X/Y/W/H" after one gives its
#                           work area (else the monitor whole), "*" marks the primary
#   wayland:MONITORS        the same, as SDL2 reports a Wayland compositor's outputs
#   and after a space:      wm (a window manager runs), frame=L,R,T,B (the frame it puts
#                           around the active window), depth=D (bits a pixel),
#                           gl=software|hardware:RENDERER (the OpenGL, for --gl)
#   lines:FILE              the report is the file of that name in the work folder
mkdir -p "$work/bin" "$work/compat" "$work/report"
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
cat > "$work/report/mizlgroth_screen" << EOF_STUB
#!/bin/sh
if [ "\${1:-}" = --gl ]; then
    [ -e "$work/report/gl.txt" ] || exit 1
    cat "$work/report/gl.txt"
    exit 0
fi
[ -e "$work/report/dead" ] && [ -n "\${DISPLAY:-}" ] && exit 2
cat "$work/report/screen.txt"
EOF_STUB
chmod +x "$work/report/mizlgroth_screen"
stand_in_screen() {
    local monitors=${1%% *} word m w h x y area primary kind=x11
    rm -f "$work/report/dead" "$work/report/gl.txt" "$work/bin/mizlgroth_screen"
    [[ $monitors == none ]] && return
    ln -s "$work/report/mizlgroth_screen" "$work/bin/mizlgroth_screen"
    if [[ $monitors == dead ]]; then
        : > "$work/report/dead"
        printf 'display wayland\nmonitor 0 0 3840 2160 0 0 3840 2160 primary\n' > "$work/report/screen.txt"
        return
    fi
    if [[ $monitors == lines:* ]]; then
        cp "$work/${monitors#lines:}" "$work/report/screen.txt"
        return
    fi
    [[ $monitors == wayland:* ]] && kind=wayland monitors=${monitors#wayland:}
    {
        echo "display $kind"
        for word in ${1#"$monitors"}; do
            case $word in
            wm) echo wm ;;
            frame=*) echo "frame ${word#frame=}" | tr , ' ' ;;
            depth=*) echo "depth ${word#depth=}" ;;
            gl=*) echo "gl ${word#gl=}" | sed 's/:/ /; s/_/ /g' > "$work/report/gl.txt" ;;
            esac
        done
        IFS=, read -r -a heads <<< "${monitors//:/;}"
        for m in "${heads[@]}"; do
            primary=""
            [[ $m == *'*' ]] && primary=" primary" m=${m%'*'}
            area=${m#*;}
            [[ $m == *";"* ]] || area=""
            m=${m%%;*}
            IFS='x+' read -r w h x y <<< "$m"
            x=${x:-0} y=${y:-0}
            [[ -n $area ]] || area="$x/$y/$w/$h"
            echo "monitor $x $y $w $h ${area//\// }$primary"
        done
    } > "$work/report/screen.txt"
}
# shellcheck disable=SC2016  # the commands are what must not run
{
    echo 'display x11'
    echo 'monitor 0 0 1920 x[$(touch '"$work"'/ran)] 0 0 1920 1080'
    echo 'monitor $(touch '"$work"'/ran) 0 1920 1080 0 0 1920 1080'
    echo 'depth $((1))$(touch '"$work"'/ran)'
    echo 'frame 4 4 x[$(touch '"$work"'/ran)] 4'
} > "$work/commands.txt"
{ echo 'display x11'; echo 'monitor 0 0 99999999999 1080 0 0 1920 1080'; } > "$work/too_big.txt"
{ echo 'display x11'; echo 'monitor 0 0 1920 1080 0 0 1920 1080'
  echo 'depth $(touch '"$work"'/ran)'
  echo 'frame 1 1 x[$(touch '"$work"'/ran)] 1'; } > "$work/bad_words.txt"

# A decimal-comma locale of its own (German), built where the locale sources are installed:
# the scale the program gets must not follow the player's locale.
comma_locale=""
if [[ -e /usr/share/i18n/locales/de_DE ]]; then
    mkdir -p "$work/locale"
    localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" > /dev/null 2>&1 ||
        fail "localedef could not build de_DE.UTF-8"
    [[ $(LOCPATH=$work/locale LC_ALL=de_DE.UTF-8 bash -c "printf '%.1f' 0,5") == "0,5" ]] ||
        fail "de_DE.UTF-8 from localedef writes no decimal comma"
    comma_locale="LOCPATH=$work/locale LANG=de_DE.UTF-8"
else
    echo "note: no locale sources (package locales): the decimal-comma cases are left out"
fi

# screen | launcher args | player's settings | status | what it says on standard error (lines
# holding these, split by ^, or nothing) | what the program must see, ^ between lines, nothing
# when it is not started. @compat: the stand-in sdl12-compat folder; @comma: a decimal-comma
# locale; $whole and $smooth: the settings of a whole and of a fractional scale (scale
# elsewhere), $soft the software renderer straight into the X window.
whole=LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=nearest
smooth=LD_LIBRARY_PATH=@compat^SDL12COMPAT_SCALE_METHOD=linear
soft=SDL_FRAMEBUFFER_ACCELERATION=0^SDL_RENDER_DRIVER=software
gles="through SDL2's OpenGL ES 2 renderer"
smoothed="through SDL2's software renderer, smoothed"
started_cases=(
    # Without the screen reader: the program and scale it says, 1x unless --scale says otherwise.
    "none    | --scale 1        | | 0 | starting mizlgroth_hd at 1x | program=mizlgroth_hd"
    "none    | --scale 2        | | 0 | starting mizlgroth_hd at 2x^$gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    "none    | --scale 8        | | 0 | starting mizlgroth_hd at 8x^$gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=8^SDL_RENDER_DRIVER=opengles2"
    "none    | --scale 1.5      | | 0 | starting mizlgroth_hd at 1.5x^$smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=1.5^$soft"
    "none    | --scale 0.5 --profile wqhd | | 0 | starting mizlgroth_wqhd at 0.5x^$smoothed | program=mizlgroth_wqhd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.5^$soft"
    "none    | --scale 2.0      | SDL_RENDER_DRIVER=opengl | 0 | at 2x^the player's SDL_RENDER_DRIVER=opengl | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengl"
    "none    |                  | | 0 | starting mizlgroth_hd at 1x | program=mizlgroth_hd"
    # A report whose words are not numbers: treated as absent, never run.
    "lines:commands.txt |       | | 0 | from what mizlgroth_screen reports | program=mizlgroth_hd"
    "lines:too_big.txt  |       | | 0 | from what mizlgroth_screen reports | program=mizlgroth_hd"
    "lines:bad_words.txt |      | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    # A display that cannot be opened: said, and nothing started; on Wayland if it is there.
    "dead    |                  | | 1 | cannot open the display :97 |"
    "dead    | --scale 2        | WAYLAND_DISPLAY=wayland-mizl | 0 | starting on Wayland^$gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    # Wayland alone: its outputs fitted with a frame around the window, no place of its own;
    # always on sdl12-compat, and without it nothing that could open a window.
    "wayland:1366x768 |         | | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^SDL_RENDER_DRIVER=software"
    "wayland:1920x1080 |        | | 0 | | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat"
    "wayland:1920x1080,3840x2160+1920+0 gl=software:llvmpipe | | | 0 | software renderer, OpenGL here being drawn in software (llvmpipe) | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=software"
    "wayland:1920x1080 | --scale 0.75 | | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.75^SDL_RENDER_DRIVER=software"
    "wayland:1920x1080 |        | MIZL_SDL12_COMPAT=/nonexistent | 1 | install the package libsdl1.2-compat |"
    "none    |                  | WAYLAND_ONLY=1 | 0 | starting mizlgroth_hd at 1x | program=mizlgroth_hd^LD_LIBRARY_PATH=@compat"
    # Centred on the monitor, the frame with it where a window manager runs.
    "1920x1080 |                | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1366x768  |                | | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^$soft^SDL_VIDEO_WINDOW_POS=8,36"
    "1920x1080:0/27/1920/1053 wm frame=4,4,36,4 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=6,43"
    "1920x1080:0/0/1920/1053 wm | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=6,16"
    # Never left of or above the work area, where the window is larger than it.
    "1920x1080:70/0/1850/1080 wm frame=4,4,36,4 | --scale 1 | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=70,30"
    "1920x1080:0/0/1920/1040 wm frame=1,1,20,1 | --scale 1 | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=9,19"
    # A work area off the monitor is none of it: the monitor whole.
    "1920x1080:0/2000/1920/100 wm frame=0,0,1,0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,49"
    # Two monitors: the one whose fit gives the larger window chooses, whichever side it is on,
    # each by its own work area; a tie to the primary, else the first.
    "1920x1080+0+0,3840x2160+1920+0 | | | 0 | $gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2^SDL_VIDEO_WINDOW_POS=1940,100"
    "2560x1440+0+0,1920x1080+2560+0 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=30,70"
    "1920x1080+0+0,2560x1440+1920+0 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=1950,70"
    "1920x1080+0+360,2560x1440+1920+0 wm frame=1,1,20,1 | | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=1949,59"
    "1920x1080+0+0,2560x1440+1920+0 | --profile hd | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1920x1080+0+0,2560x1440+1920+0 | --profile wqhd | | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=1950,70"
    "1920x1080+0+0:0/0/1920/1032,3840x2160+1920+0 wm frame=4,4,36,4 | | | 0 | $gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2^SDL_VIDEO_WINDOW_POS=1936,80"
    "1440x2560+0+0,1920x1080+1440+0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=1450,50"
    "1920x1080+0+0,1440x2560+1920+0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1920x1080+0+0,1920x1080+1920+0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1920x1080+0+0,1920x1080+1920+0* | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=1930,50"
    "1920x1080+0+0*,1920x1080+1920+0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "1366x768+0+0,1920x1080+1366+0*,1920x1080+3286+0 | | | 0 | | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=1376,50"
    # The player's own position stays.
    "1920x1080+0+0,2560x1440+1920+0 | | SDL_VIDEO_WINDOW_POS=0,0 | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=0,0"
    "1920x1080+0+0,2560x1440+1920+0 | | SDL_VIDEO_CENTERED=1 | 0 | | program=mizlgroth_wqhd^SDL_VIDEO_CENTERED=1"
    # A scale whose window is larger than the screen: the largest that fits, status 2.
    "2560x1440 | --scale 8        | | 2 | the largest scale that fits is 1.02 |"
    "1920x1080 | --profile wqhd --scale 1 | | 2 | the largest scale that fits is 0.76 |"
    "3840x2160 | --scale 2.03     | | 2 | the largest scale that fits is 2.02 |"
    "3840x2160 | --scale 2.02     | | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=2.02^$soft^SDL_VIDEO_WINDOW_POS=1,90"
    "1920x1080+0+0,3840x2160+1920+0 | --scale 3 | | 2 | the largest scale that fits is 2.02 |"
    # The renderer of a whole scale by what the OpenGL is; the player's choice stays.
    "3840x2160 gl=software:llvmpipe_(LLVM_15.0.6,_256_bits) | | | 0 | software renderer, OpenGL here being drawn in software (llvmpipe (LLVM 15.0.6, 256 bits)) | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^$soft^SDL_VIDEO_WINDOW_POS=20,100"
    "3840x2160 gl=hardware:AMD_Radeon_RX_580 | | | 0 | OpenGL ES 2 renderer (AMD Radeon RX 580) | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2^SDL_VIDEO_WINDOW_POS=20,100"
    "3840x2160 gl=software:llvmpipe | | SDL_RENDER_DRIVER=opengles2 | 0 | the player's SDL_RENDER_DRIVER=opengles2 | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2^SDL_VIDEO_WINDOW_POS=20,100"
    "3840x2160 gl=software:llvmpipe | | SDL_FRAMEBUFFER_ACCELERATION=1 | 0 | drawn in software | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_FRAMEBUFFER_ACCELERATION=1^SDL_RENDER_DRIVER=software^SDL_VIDEO_WINDOW_POS=20,100"
    # An X screen of 8 bits a pixel: 1x on the classic library, or said why not.
    "1920x1080 depth=8 | | | 0 | 8 bits a pixel | program=mizlgroth_hd^SDL_VIDEO_WINDOW_POS=10,50"
    "3840x2160 depth=8 | | | 0 | 8 bits a pixel | program=mizlgroth_wqhd^SDL_VIDEO_WINDOW_POS=670,430"
    "3840x2160 depth=8 | --scale 2 | | 2 | --scale 2 cannot be played there, only 1 |"
    "1366x768 depth=8 | | | 1 | is larger than the screen (1366 x 768) |"
    "1366x768 depth=16 | | | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^$soft^SDL_VIDEO_WINDOW_POS=8,36"
)
[[ -n $comma_locale ]] && started_cases+=(
    "none    | --scale 0.75     | @comma | 0 | at 0.75x^$smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.75^$soft"
    "none    | --scale 1.5      | @comma | 0 | at 1.5x^$smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=1.5^$soft"
    "none    | --scale 2.0      | @comma | 0 | at 2x^$gles | program=mizlgroth_hd^$whole^SDL12COMPAT_WINDOW_SCALING=2^SDL_RENDER_DRIVER=opengles2"
    "1366x768  |                | @comma | 0 | $smoothed | program=mizlgroth_hd^$smooth^SDL12COMPAT_WINDOW_SCALING=0.71^$soft^SDL_VIDEO_WINDOW_POS=8,36"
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
    stand_in_screen "$screen"
    if [[ $screen == wayland* || ${settings[*]} == *WAYLAND_ONLY* ]]; then
        displays=(-u DISPLAY WAYLAND_DISPLAY=wayland-mizl)
    else
        displays=(-u WAYLAND_DISPLAY DISPLAY=:97)
    fi
    rm -f "$work/ran"
    env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION -u LD_LIBRARY_PATH -u LC_ALL \
        -u LC_NUMERIC -u SDL_VIDEO_WINDOW_POS -u SDL_VIDEO_CENTERED "${displays[@]}" \
        MIZL_SDL12_COMPAT="$work/compat" "${settings[@]}" \
        "$work/bin/mizlgroth" "${args[@]}" > "$work/out" 2> "$work/err"
    got_status=$?
    got=$(tr '\n' '^' < "$work/out")
    case_name="mizlgroth ${args[*]} ($screen${settings[*]:+ ${settings[*]}})"
    [[ -e $work/ran ]] && fail "$case_name: a word of the screen's report ran as a command"
    ((got_status == status)) || fail "$case_name: status $got_status, wanted $status"
    [[ ${got%^} == "$wanted" ]] ||
        fail "$case_name: the program saw '${got%^}', wanted '$wanted' ($(cat "$work/err"))"
    if [[ -n $said ]]; then
        IFS='^' read -r -a said_lines <<< "$said"
        [[ $(wc -l < "$work/err") == "${#said_lines[@]}" ]] ||
            fail "$case_name: said '$(cat "$work/err")', wanted ${#said_lines[@]} lines with '$said'"
        for line in "${said_lines[@]}"; do
            grep -q -F -- "$line" "$work/err" || fail "$case_name: said '$(cat "$work/err")', wanted a line with '$line'"
        done
    else
        [[ -s $work/err ]] && fail "$case_name: said '$(cat "$work/err")', wanted nothing"
    fi
done

((failures == 0)) || exit 1
echo "ok: $fits fits, $usables usable areas, ${#option_cases[@]} command lines, ${#started_cases[@]} started programs"
