#!/usr/bin/env bash
# The Debian package as a player gets it: built by packaging/make_deb.sh, clean under lintian (no
# error, no warning), holding what a Debian game holds, listed for software centres by AppStream
# metadata that appstreamcli validates, and, when run as root, installed with apt-get, started
# from /usr/games/mizlgroth in a private Xvfb, quit with Escape and purged.
# Checked: the control fields, files, modes, hardening, desktop entry, the AppStream listing
# (valid under appstreamcli's strict and pedantic checks; its id, desktop entry, licence, content
# rating, launcher and this version's release with the changelog's day and items; composed into a
# catalog by appstreamcli compose, which finds the icon through the desktop entry), icons, manual
# page, copyright (its licence word for word LICENSE's), changelog and the launcher's --version,
# each at the project's version; an older mizlgroth .deb in the output folder removed and
# another package's kept. As root the installed game starts on a
# 1920 x 1080 screen (hd at 1x on classic SDL 1.2) and a 3840 x 2160 one (hd at 2x on
# sdl12-compat), and from its desktop entry by gtk-launch with root's PATH in a bare
# environment (the entry names the launcher by its full path); each time the logo is looked
# for and Escape quits.
#   package_test.sh <source dir> <work dir> <project version>
set -u
root=$1 out=$2 version=$3
package=mizlgroth
# The AppStream id, which names the desktop entry and the listing.
app_id=org.example.mizlgroth
desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
arch=$(dpkg --print-architecture)
source "$root/tests/lib/xvfb.sh"
source "$root/tests/lib/checks.sh"
source "$root/tests/lib/cleanup.sh"

xvfb_pid=""
game_pid=""
installed=""
purge_package() {
    [ -n "$installed" ] && apt-get purge -y -qq -o DPkg::Lock::Timeout=300 "$package" > /dev/null 2>&1
}
cleanup_start mizl-package
cleanup_run purge_package
cleanup_kill TERM xvfb_pid
cleanup_kill KILL game_pid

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
[[ $(field Recommends) == "libsdl1.2-compat" ]] || fail "Recommends: $(field Recommends)"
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
    /usr/lib/games/$package/mizlgroth_wqhd /usr/lib/games/$package/mizlgroth_screen; do
    [[ $(mode_of "$path") == "-rwxr-xr-x root/root" ]] || fail "$path: '$(mode_of "$path")'"
done
for path in "$desktop" "$metainfo" /usr/share/man/man6/$package.6.gz \
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz "${icons[@]}"; do
    [[ $(mode_of "$path") == "-rw-r--r-- root/root" ]] || fail "$path: '$(mode_of "$path")'"
done
unexpected=$(awk '$1 !~ /^d/ { print $3 }' "$work/list.txt" | grep -v -x -F \
    -e /usr/games/$package -e /usr/lib/games/$package/mizlgroth_hd \
    -e /usr/lib/games/$package/mizlgroth_wqhd -e /usr/lib/games/$package/mizlgroth_screen \
    -e "$desktop" -e "$metainfo" \
    -e /usr/share/man/man6/$package.6.gz -e /usr/share/doc/$package/copyright \
    -e /usr/share/doc/$package/changelog.gz "${icons[@]/#/-e}")
[[ -z $unexpected ]] || fail "files nobody asked for: $unexpected"
ok "the launcher, both programs, the screen reader, desktop entry, AppStream listing, eight icons, manual page, copyright, changelog"

# The programs: stripped, and hardened as Debian builds them.
for p in mizlgroth_hd mizlgroth_wqhd mizlgroth_screen; do
    bin=$tree/usr/lib/games/$package/$p
    readelf -S "$bin" | grep -q -E '\.symtab|\.debug_' && fail "$p is not stripped"
    readelf -d "$bin" | grep -q 'Flags:.*NOW.*PIE' || fail "$p is not a PIE bound now"
    readelf -lW "$bin" | grep -q GNU_RELRO || fail "$p has no RELRO"
    readelf -sW --dyn-syms "$bin" | grep -q __stack_chk_fail || fail "$p has no stack protector"
    readelf -sW --dyn-syms "$bin" | grep -q '__[a-z]*_chk@' || fail "$p uses no fortified calls"
done
ok "both programs stripped, PIE, bound now, RELRO, stack protector, fortified calls"

desktop-file-validate "$tree$desktop" || fail "desktop entry"
grep -q -x 'Categories=Game;ArcadeGame;' "$tree$desktop" || fail "desktop entry's Categories"
grep -q -x "Exec=/usr/games/$package" "$tree$desktop" ||
    fail "desktop entry's Exec is not the launcher's full path"
grep -q -x "Icon=$package" "$tree$desktop" || fail "desktop entry's Icon"
ok "desktop entry valid, Game;ArcadeGame;"

# The software centres' listing: valid without a warning (even a pedantic one), and saying what
# they show and use: the id of the desktop entry it launches, the licence, the content rating,
# the launcher it provides, and this version's release on the changelog's day.
appstreamcli validate --no-net --strict --pedantic --no-color "$tree$metainfo" > "$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt"; fail "appstreamcli validate"; }
grep -E '^[EWIP]: ' "$work/appstream.txt" && fail "appstreamcli has remarks on the listing"
release_day=$(date -u -d "$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Date)" +%F)
xpath() { xmllint --xpath "$1" "$tree$metainfo" 2> /dev/null; }
for want in "string(/component/id)=$app_id" \
    "string(/component/launchable[@type='desktop-id'])=$app_id.desktop" \
    "string(/component/project_license)=MIT" \
    "count(/component/content_rating[@type='oars-1.1'])=1" \
    "string(/component/provides/binary)=$package" \
    "count(/component/releases/release)=1" \
    "string(/component/releases/release/@version)=$version" \
    "string(/component/releases/release/@date)=$release_day" \
    "count(/component/releases/release/description/ul/li)=$(sed '/^ -- /q' "$root/packaging/changelog" | grep -c '^  \* ')"; do
    [[ $(xpath "${want%=*}") == "${want##*=}" ]] || fail "the listing's ${want%=*} is '$(xpath "${want%=*}")', not ${want##*=}"
done
# What a distribution's catalog makes of the package, as GNOME Software and KDE Discover get it:
# the listing composed with the icon the desktop entry names, without an error or a warning.
appstreamcli compose --no-net --no-color --origin="$package" --result-root="$work/catalog" \
    --hints-dir="$work/hints" "$tree" > "$work/compose.txt" 2>&1 ||
    { cat "$work/compose.txt"; fail "appstreamcli compose"; }
grep -E '^ *[EW]: ' "$work/compose.txt" && fail "appstreamcli compose has errors or warnings"
catalog=$(zcat "$work/catalog/usr/share/swcatalog/xml/$package.xml.gz" 2> /dev/null)
grep -q "<id>$app_id</id>" <<< "$catalog" && grep -q '<icon type="cached" width="64" height="64">' <<< "$catalog" ||
    fail "the composed catalog lacks $app_id or its 64 px icon: $catalog"
ok "AppStream listing $app_id: valid, release $version of $release_day, composed with its icon"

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
for words in "MIZLGROTH(6)" "mizlgroth $version" "$release_day" NAME SYNOPSIS OPTIONS CONTROLS ENVIRONMENT \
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
launcher_version=$("$tree/usr/games/$package" --version 2>&1)
[[ $launcher_version == "$package $version" ]] ||
    fail "the packaged launcher's --version says '$launcher_version', not '$package $version'"
ok "copyright machine-readable; changelog and the launcher's --version at $version"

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
            gtk-launch "$app_id" > "$work/game.txt" 2>&1 || fail "gtk-launch $app_id: $(cat "$work/game.txt")"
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
    "$desktop" "$metainfo"; do
    [ -e "$path" ] && fail "$path is left after the purge"
done
ok "apt-get purge leaves nothing behind"

((failures == 0)) || exit 1
