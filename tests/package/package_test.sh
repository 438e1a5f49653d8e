#!/usr/bin/env bash
# The Debian package as a player gets it: built by packaging/make_deb.sh, clean under lintian (no
# error, no warning), holding what a Debian game holds, and, when run as root, installed with
# apt-get, started from /usr/games/mizlgroth in a private Xvfb, quit with Escape and purged.
# Checked: the control fields, files, modes, hardening, desktop entry, icons, manual page,
# copyright (its licence word for word LICENSE's) and changelog; an older mizlgroth .deb in the
# output folder removed and another package's kept. As root the installed game starts on a
# 1920 x 1080 screen (hd at 1x on classic SDL 1.2) and a 3840 x 2160 one (hd at 2x on
# sdl12-compat), and from its desktop entry by gtk-launch with root's PATH in a bare
# environment (the entry names the launcher by its full path); each time the logo is looked
# for and Escape quits.
#   package_test.sh <source dir> <work dir> <project version>
set -u
root=$1 out=$2 version=$3
package=mizlgroth
arch=$(dpkg --print-architecture)
source "$root/tests/lib/xvfb.sh"

work=$(mktemp -d /tmp/mizl-package-XXXXXX)
xvfb_pid=""
game_pid=""
installed=""
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    [ -n "$installed" ] && apt-get purge -y -qq -o DPkg::Lock::Timeout=300 "$package" > /dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Says what a section showed, unless one of its checks failed.
checked=0
ok() {
    ((failures == checked)) && echo "ok: $*"
    checked=$failures
}

# ---- the build --------------------------------------------------------------------------------
# An older build of this package in the output folder goes; another package there stays.
mkdir -p "$out"
: > "$out/${package}_0.9_${arch}.deb"
: > "$out/other-game_1.0_all.deb"
MIZL_JOBS=${MIZL_JOBS:-4} "$root/packaging/make_deb.sh" "$out" > "$work/make.txt" 2>&1 ||
    { cat "$work/make.txt"; echo "FAIL: packaging/make_deb.sh"; exit 1; }
[[ -e $out/other-game_1.0_all.deb ]] || fail "make_deb.sh deleted another package's .deb"
rm -f "$out/other-game_1.0_all.deb"
debs=("$out"/*.deb)
deb=$out/${package}_${version}_${arch}.deb
[[ ${#debs[@]} -eq 1 && ${debs[0]} == "$deb" ]] ||
    { echo "FAIL: wanted only $deb, found: ${debs[*]}"; exit 1; }
ok "one package, $(basename "$deb")"

# ---- lintian ----------------------------------------------------------------------------------
lintian --fail-on error,warning --no-tag-display-limit "$deb" > "$work/lintian.txt" 2>&1
status=$?
if grep -E '^[EW]: ' "$work/lintian.txt"; then
    fail "lintian reports errors or warnings"
elif ((status != 0)); then
    cat "$work/lintian.txt"
    fail "lintian ended with status $status"
fi
ok "lintian: no error, no warning"

# ---- the control fields -----------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Version) == "$version" ]] || fail "Version $(field Version), not the project's $version"
[[ $(field Section) == games ]] || fail "Section $(field Section)"
depends=$(field Depends)
for lib in libc6 libsdl1.2debian; do
    [[ $depends =~ (^|, )$lib\ \(\>=\ [0-9] ]] || fail "Depends lacks a versioned $lib: $depends"
done
[[ $(field Recommends) == "libsdl1.2-compat, x11-utils" ]] || fail "Recommends: $(field Recommends)"
ok "control: $depends; recommends $(field Recommends)"

# ---- the files --------------------------------------------------------------------------------
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
dpkg-deb -c "$deb" | awk '{ print $1, $2, substr($6, 2) }' > "$work/list.txt"
mode_of() { awk -v p="$1" '$3 == p { print $1 " " $2 }' "$work/list.txt"; }
icons=()
for size in 16 22 24 32 48 64 128 256; do
    icons+=("/usr/share/icons/hicolor/${size}x$size/apps/$package.png")
done
for path in /usr/games/$package /usr/lib/games/$package/mizlgroth_hd \
    /usr/lib/games/$package/mizlgroth_wqhd; do
    [[ $(mode_of "$path") == "-rwxr-xr-x root/root" ]] || fail "$path: '$(mode_of "$path")'"
done
for path in /usr/share/applications/$package.desktop /usr/share/man/man6/$package.6.gz \
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz "${icons[@]}"; do
    [[ $(mode_of "$path") == "-rw-r--r-- root/root" ]] || fail "$path: '$(mode_of "$path")'"
done
unexpected=$(awk '$1 !~ /^d/ { print $3 }' "$work/list.txt" | grep -v -x -F \
    -e /usr/games/$package -e /usr/lib/games/$package/mizlgroth_hd \
    -e /usr/lib/games/$package/mizlgroth_wqhd -e /usr/share/applications/$package.desktop \
    -e /usr/share/man/man6/$package.6.gz -e /usr/share/doc/$package/copyright \
    -e /usr/share/doc/$package/changelog.gz "${icons[@]/#/-e}")
[[ -z $unexpected ]] || fail "files nobody asked for: $unexpected"
ok "the launcher, both programs, desktop entry, eight icons, manual page, copyright, changelog"

# The programs: stripped, and hardened as Debian builds them.
for p in mizlgroth_hd mizlgroth_wqhd; do
    bin=$tree/usr/lib/games/$package/$p
    readelf -S "$bin" | grep -q -E '\.symtab|\.debug_' && fail "$p is not stripped"
    readelf -d "$bin" | grep -q 'Flags:.*NOW.*PIE' || fail "$p is not a PIE bound now"
    readelf -lW "$bin" | grep -q GNU_RELRO || fail "$p has no RELRO"
    readelf -sW --dyn-syms "$bin" | grep -q __stack_chk_fail || fail "$p has no stack protector"
    readelf -sW --dyn-syms "$bin" | grep -q '__[a-z]*_chk@' || fail "$p uses no fortified calls"
done
ok "both programs stripped, PIE, bound now, RELRO, stack protector, fortified calls"

desktop-file-validate "$tree/usr/share/applications/$package.desktop" || fail "desktop entry"
grep -q -x 'Categories=Game;ArcadeGame;' "$tree/usr/share/applications/$package.desktop" ||
    fail "desktop entry's Categories"
grep -q -x "Exec=/usr/games/$package" "$tree/usr/share/applications/$package.desktop" ||
    fail "desktop entry's Exec is not the launcher's full path"
grep -q -x "Icon=$package" "$tree/usr/share/applications/$package.desktop" || fail "desktop entry's Icon"
ok "desktop entry valid, Game;ArcadeGame;"

# Each icon is a PNG of its own size: the width and height of its IHDR.
for icon in "${icons[@]}"; do
    size=${icon#/usr/share/icons/hicolor/}
    size=${size%%x*}
    read -r magic w h <<< "$(od -A n -t x1 -j 0 -N 24 "$tree$icon" | tr -d ' \n' |
        sed -E 's/^(.{16}).{16}(.{8})(.{8})$/\1 \2 \3/')"
    [[ $magic == 89504e470d0a1a0a && $((16#$w)) == "$size" && $((16#$h)) == "$size" ]] ||
        fail "$icon is not a ${size}x$size PNG"
done
ok "icons at 16, 22, 24, 32, 48, 64, 128 and 256 px"

# The manual page: formats without a warning and says what the player needs.
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man6/$package.6.gz" 2> "$work/man.txt")
[[ -s $work/man.txt ]] && { cat "$work/man.txt"; fail "the manual page formats with warnings"; }
for words in "MIZLGROTH(6)" "mizlgroth $version" NAME SYNOPSIS OPTIONS CONTROLS ENVIRONMENT \
    "EXIT STATUS" --profile --scale --help mizlgroth_hd mizlgroth_wqhd DISPLAY WAYLAND_DISPLAY \
    SDL_AUDIODRIVER Escape Space; do
    grep -q -F -- "$words" <<< "$man_text" || fail "the manual page does not say $words"
done
ok "manual page mizlgroth(6)"

copyright=$tree/usr/share/doc/$package/copyright
head -n1 "$copyright" | grep -q -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not machine-readable"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" || fail "copyright's Files or License"
# The package grants the licence of the sources' LICENSE, word for word.
words() { tr -s '[:space:]' ' ' | sed 's/^ //; s/ $//'; }
[[ $(sed -n '/^ Permission/,$p' "$copyright" | grep -v '^ \.$' | words) == \
   "$(sed -n '/^Permission/,$p' "$root/LICENSE" | words)" ]] || fail "copyright's licence text is not LICENSE's"
zcat "$tree/usr/share/doc/$package/changelog.gz" > "$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$version" ]] || fail "the changelog's latest version is $changelog_version, not $version"
ok "copyright machine-readable; changelog at $version"

# ---- installed, played, purged (root only) ----------------------------------------------------
if (($(id -u) != 0)); then
    echo "skipped: installing the package needs root"
    ((failures == 0)) || exit 1
    exit 0
fi
if dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed"; then
    fail "$package is installed already; this test installs and purges it itself"
    exit 1
fi
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
    > "$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get install"; exit 1; }
dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" || fail "not installed"
[[ $(PATH=/usr/bin:/bin:/usr/games command -v "$package") == /usr/games/$package ]] ||
    fail "$package is not on the path through /usr/games"
ok "apt-get install"

# /usr/games/mizlgroth on a screen of its own: the program and window it should pick, the SDL 1.2
# library it runs on (classic or compat), the logo up in the window at that scale, Escape.
# Started from a terminal, or from the desktop entry by gtk-launch in an environment as bare
# as a systemd user session's, with root's PATH (no /usr/games).
play_installed() {
    local screen=$1 window=$2 library=$3 scale=$4 how=${5:-terminal}
    xvfb_start "$work" "${screen}x24" || { fail "Xvfb did not start"; return; }
    wait_for 60 xdpyinfo > /dev/null 2>&1 || { fail "no connection to Xvfb on $DISPLAY"; return; }
    if [[ $how == desktop ]]; then
        env -i DISPLAY="$DISPLAY" HOME="$work" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
            gtk-launch "$package" > "$work/game.txt" 2>&1 || fail "gtk-launch $package: $(cat "$work/game.txt")"
    else
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw /usr/games/$package > "$work/game.txt" 2>&1 &
        game_pid=$!
    fi
    game_window() { xwininfo -root -tree | awk '/\("mizlgroth_hd" / { print $1; exit }'; }
    window_up() { [ -n "$(game_window)" ]; }
    wait_for 60 window_up || { fail "no mizlgroth_hd window: $(cat "$work/game.txt")"; return; }
    # gtk-launch leaves the game to run on its own: it is the installed program on this display.
    desktop_game() {
        local p
        for p in /proc/[0-9]*; do
            [[ $(readlink "$p/exe" 2> /dev/null) == /usr/lib/games/$package/mizlgroth_hd ]] &&
                tr '\0' '\n' < "$p/environ" 2> /dev/null | grep -q -x "DISPLAY=$DISPLAY" &&
                { echo "${p#/proc/}"; return 0; }
        done
        return 1
    }
    [[ $how == desktop ]] && game_pid=$(desktop_game)
    local win size exe lib
    win=$(game_window)
    # sdl12-compat may replace its first window while it sets the video mode.
    sized() {
        win=$(game_window)
        size=$(xwininfo -id "$win" 2> /dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [[ $size == "$window" ]]
    }
    wait_for 30 sized || fail "the window is $size, not $window"
    exe=$(readlink "/proc/$game_pid/exe")
    [[ $exe == /usr/lib/games/$package/mizlgroth_hd ]] || fail "the game runs $exe"
    lib=$(awk '/libSDL-1\.2\.so/ { print $6; exit }' "/proc/$game_pid/maps")
    case $library in
    classic) [[ -n $lib && $lib != *sdl12-compat* ]] || fail "the game runs on '$lib', not classic SDL 1.2" ;;
    compat) [[ $lib == */sdl12-compat/* ]] || fail "the game runs on '$lib', not sdl12-compat" ;;
    esac
    # The logo: white in the window's middle, on black, at the scale.
    logo_up() {
        xwd -silent -id "$win" | convert xwd:- \
            -crop "$((162 * scale))x$((58 * scale))+$((870 * scale))+$((462 * scale))" \
            -format '%[fx:maxima]' info: 2> /dev/null | grep -q -x 1
    }
    wait_for 60 logo_up || fail "no logo in the installed game's window"
    quit_with_escape "$win" "$game_pid" || fail "the installed game did not quit on Escape"
    if [[ $how == terminal ]]; then
        reap_game
        ((game_status == 0)) || fail "the installed game ended with status $game_status"
    fi
    game_pid=""
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=""
    ok "on $screen /usr/games/$package (from the $how) started $exe in a $size window on $library SDL 1.2, logo shown, Escape ended it"
}
play_installed 1920x1080 1900x980 classic 1
play_installed 3840x2160 3800x1960 compat 2
play_installed 1920x1080 1900x980 classic 1 desktop

apt-get purge -y -qq -o DPkg::Lock::Timeout=300 "$package" > "$work/apt.txt" 2>&1 ||
    { cat "$work/apt.txt"; fail "apt-get purge"; }
installed=""
dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "installed" && fail "still installed"
for path in /usr/games/$package /usr/lib/games/$package /usr/share/doc/$package \
    /usr/share/applications/$package.desktop; do
    [ -e "$path" ] && fail "$path is left after the purge"
done
ok "apt-get purge leaves nothing behind"

((failures == 0)) || exit 1
