#!/usr/bin/env bash
# Makes the release of the commit checked out in this clone:
#   packaging/make_release.sh <out dir>     leaves in <out dir>
#     mizlgroth-<version>.tar.xz       the commit's sources under mizlgroth-<version>/, no git needed
#     mizlgroth_<version>_<arch>.deb   the Debian package (packaging/make_deb.sh)
#     mizlgroth-web-<version>.zip      the web site (tools/setup.sh web-build), index.html at its root
#     SHA256SUMS                       the sums of those three, as sha256sum writes and checks them
# and no other release of mizlgroth (other files there stay). The package and the site are built
# from the tarball, extracted in <out dir>/work, so the release is what its sources build. The
# version is the CMake project's. Every time stamp is the commit's (SOURCE_DATE_EPOCH), names go
# in sorted, modes are fixed and times are written in UTC, so two clones of the same commit,
# anywhere, at any time, in any time zone and under any umask, make the same bytes.
# Needs git, xz and zip, and what make_deb.sh and the web build need (tools/setup.sh release
# installs them all).
set -euo pipefail
umask 022
export LC_ALL=C TZ=UTC

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$out/work
fail() {
    echo "make_release.sh: $*" >&2
    exit 1
}

# The release is of a commit: changes not committed would be in the programs but not in the
# tarball.
# (Sources extracted inside another git tree are not its clone.)
[[ $(git -C "$root" rev-parse --show-toplevel 2> /dev/null) == "$root" ]] &&
    git -C "$root" rev-parse --verify -q HEAD > /dev/null || fail "$root is not a git clone with a commit"
git -C "$root" diff --quiet HEAD -- || fail "$root has changes that are not committed"
version=$(git -C "$root" show HEAD:CMakeLists.txt |
    sed -n 's/^project(mizlgroth VERSION \([0-9][0-9.]*\)[ )].*/\1/p')
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
name=mizlgroth-$version
arch=$(dpkg --print-architecture)
tarball=$name.tar.xz
deb=mizlgroth_${version}_$arch.deb
site_zip=mizlgroth-web-$version.zip

rm -rf "$work"
rm -f "$out"/mizlgroth-*.tar.xz "$out"/mizlgroth_*.deb "$out"/mizlgroth-web-*.zip "$out/SHA256SUMS"
mkdir -p "$work"

# The sources: every file of the commit with its mode from git and the commit's time, line ends
# as committed whatever the clone's git settings, compressed on one thread (xz's threads cut
# the stream into blocks of their own).
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
    archive --format=tar --prefix="$name/" HEAD | xz -6 -T1 -c > "$work/$tarball"
tar -xJf "$work/$tarball" -C "$work"
src=$work/$name

# The package and the site, from the tarball's own scripts.
"$src/packaging/make_deb.sh" "$work/deb" > "$work/deb.log" 2>&1 ||
    { cat "$work/deb.log" >&2; fail "the Debian package did not build (logs in $work/deb)"; }
"$src/tools/setup.sh" web-build > "$work/web.log" 2>&1 ||
    { cat "$work/web.log" >&2; fail "the web site did not build"; }

# The site's zip: names sorted, no extra fields (owners, further time stamps), every file 0644
# at the commit's time, which zip writes as local time: UTC here.
site=$src/build-web/site
find "$site" -type d -exec chmod 755 {} +
find "$site" -type f -exec chmod 644 {} +
find "$site" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$site" && find . -type f -printf '%P\n' | sort | zip -X -9 -q -D "$work/$site_zip" -@)

mv "$work/$tarball" "$work/deb/$deb" "$work/$site_zip" "$out/"
(cd "$out" && sha256sum "$deb" "$tarball" "$site_zip" > SHA256SUMS)
rm -rf "$work"
echo "MIZL-GROTH $version in $out:"
cat "$out/SHA256SUMS"
