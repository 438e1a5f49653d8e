#!/usr/bin/env bash
# Builds the Debian package of the game:
#   packaging/make_deb.sh <out dir>     leaves <out dir>/mizlgroth_<version>_<arch>.deb, and no other
#                                   mizlgroth_*.deb there (other packages' files stay)
# The programs are built Release with Debian's hardening flags (dpkg-buildflags, everything
# on), installed into a staging root with the package's layout (the launcher in /usr/games,
# the programs in /usr/lib/games/mizlgroth) and stripped as Debian strips them. Depends come
# from the shared libraries the programs link (dpkg-shlibdeps); the version is the CMake
# project's. Needs dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) and zlib1g-dev (the icons).
set -euo pipefail
umask 022

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
# The compiler flags below name both folders, and the flags are split at blanks.
if [[ $root$out == *[[:space:]]* ]]; then
    echo "make_deb.sh: no blanks in the path of the sources or of the out dir: $root, $out" >&2
    exit 1
fi
build=$out/build
jobs=${MIZL_JOBS:-$(nproc 2>/dev/null || echo 2)}
package=mizlgroth
# The staging root sits where dpkg-shlibdeps looks for a package's files.
stage=$out/debian/$package
# Every file's time is SOURCE_DATE_EPOCH (a release sets it to its commit's time), else the latest
# changelog entry's, so the same sources give the same package.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)}
export SOURCE_DATE_EPOCH

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags maps the folder it runs in to "." in the debugging paths (which the build id
# of each program sums up); the build's own folder gets the same, so that a clone anywhere and
# an out dir of any name build the same programs.
flags() { (cd "$root" && dpkg-buildflags --get "$1"); }
prefix_map="-ffile-prefix-map=$out=."
cflags="$(flags CPPFLAGS) $(flags CFLAGS) $prefix_map"
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) $prefix_map"
ldflags=$(flags LDFLAGS)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIZL_BUILD_TESTS=OFF \
    -DMIZL_BUILD_BENCHMARKS=OFF -DMIZL_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DMIZL_INSTALL_LAUNCHER_DIR=games -DMIZL_INSTALL_PROGRAM_DIR=lib/games/$package \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    > "$out/cmake.log"
cmake --build "$build" -j "$jobs" > "$out/build.log"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)

rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" > /dev/null
programs=("$stage/usr/lib/games/$package/mizlgroth_hd" "$stage/usr/lib/games/$package/mizlgroth_wqhd"
          "$stage/usr/lib/games/$package/mizlgroth_screen")
for p in "${programs[@]}"; do
    strip --remove-section=.comment --remove-section=.note "$p"
done

# dpkg-shlibdeps reads the package's name from a debian/control of the tree it runs in, and
# knows a package's root by its DEBIAN folder.
mkdir -p "$stage/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
    > "$out/debian/control"
depends=$(cd "$out" && dpkg-shlibdeps -O "${programs[@]#"$out/"}" | sed -n 's/^shlibs:Depends=//p')

# The window sizes for the description, from the launcher the build filled them into.
read -r hd_w hd_h <<< "$(source "$stage/usr/games/mizlgroth" && mizl_window_size hd)"
read -r wqhd_w wqhd_h <<< "$(source "$stage/usr/games/mizlgroth" && mizl_window_size wqhd)"

(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$stage/DEBIAN/md5sums"
installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" << EOF
Package: $package
Version: $version
Architecture: $arch
Maintainer: MIZL-GROTH developers <mizlgroth@example.org>
Installed-Size: $installed_size
Depends: $depends
Recommends: libsdl1.2-compat
Section: games
Priority: optional
Description: fixed-screen arcade shooter against thousands of aliens
 A cannon at the bottom of a very large window against a formation thousands
 strong that does not move as a block: one alien at a time steps sideways or
 down, dozens of steps a frame, so the formation ripples across the screen,
 turns at the edges and creeps lower. Aliens drop bombs, a long row of small
 bunkers crumbles under shots and bombs, and now and then a saucer crosses
 the top for bonus points.
 .
 The launcher mizlgroth starts the program that fits the screen,
 mizlgroth_hd ($hd_w x $hd_h, 100 x 40 aliens) or mizlgroth_wqhd ($wqhd_w x $wqhd_h,
 140 x 60 aliens), scaled through sdl12-compat where the screen is much
 larger or smaller. Every glyph, sprite, picture and sound is built in.
EOF
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# Only this package's earlier builds: the folder may hold other packages.
rm -f "$out/${package}"_*.deb
deb=$out/${package}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null
echo "$deb"
