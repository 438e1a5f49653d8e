#!/usr/bin/env bash
# The release as two people would make it: tools/setup.sh release in two clones of the commit
# checked out here, in different folders, one after the other, in time zones 14 hours apart,
# under umasks 022 and 077, the second clone's files dated years later: the same SHA256SUMS, and
# the same bytes. Then what the release holds: the tarball every file of the commit and nothing
# else, the zip the site with its page at the root, the package at the project's version; and the
# tarball where there is no git: extracted, it configures, builds and passes its unit tests, and
# nothing asks for git. A clone with changes not committed makes no release, nor do sources
# extracted inside another git tree.
#   release_test.sh <source dir> <project version>
# Skipped (77) where the sources are not a git clone (an extracted tarball).
set -u
root=$(cd "$1" && pwd -P) version=$2
[[ $(git -C "$root" rev-parse --show-toplevel 2> /dev/null) == "$root" ]] &&
    git -C "$root" rev-parse --verify -q HEAD > /dev/null 2>&1 ||
    { echo "skipped: $root is not a git clone"; exit 77; }
commit=$(git -C "$root" rev-parse HEAD)
git -C "$root" diff --quiet HEAD -- ||
    echo "note: the release is made of commit $commit; the changes not committed here are not in it"
jobs=${MIZL_JOBS:-4}

# Outside any git tree, so that the tarball's build could not find one.
source "$root/tests/lib/cleanup.sh"
cleanup_start mizl-release
source "$root/tests/lib/checks.sh"

# ---- two releases of one commit ---------------------------------------------------------------
# make_release <clone dir> <umask> <TZ> <file date or ''>
make_release() {
    local dir=$1 mask=$2 zone=$3 date=$4
    (
        umask "$mask"
        # The commit by the source's own HEAD, which a clone need not bring along (a detached one).
        git clone -q --no-checkout "$root" "$dir" && git -C "$dir" fetch -q "$root" HEAD &&
            git -C "$dir" checkout -q "$commit" || exit 1
        [ -n "$date" ] && find "$dir" -path "$dir/.git" -prune -o -exec touch -h -d "$date" {} +
        cd "$dir" && TZ=$zone MIZL_JOBS=$jobs tools/setup.sh release
    ) > "$work/$(basename "$dir").log" 2>&1 ||
        { cat "$work/$(basename "$dir").log"; fail "tools/setup.sh release in $dir"; return 1; }
}
first=$work/first/mizlgroth
second=$work/elsewhere/a/longer/path/second
make_release "$first" 022 UTC "" || exit 1
make_release "$second" 077 Pacific/Kiritimati "2031-06-01 12:00" || exit 1
ok "tools/setup.sh release in two clones"

release=$first/build-release
arch=$(dpkg --print-architecture)
tarball=mizlgroth-$version.tar.xz
deb=mizlgroth_${version}_$arch.deb
site_zip=mizlgroth-web-$version.zip
for dir in "$release" "$second/build-release"; do
    [[ $(cd "$dir" && ls -A | sort | tr '\n' ' ') == "SHA256SUMS $tarball $site_zip $deb " ]] ||
        fail "$dir holds: $(ls -A "$dir" | tr '\n' ' ')"
    (cd "$dir" && sha256sum --quiet --strict -c SHA256SUMS) || fail "$dir/SHA256SUMS does not check"
done
if ! cmp -s "$release/SHA256SUMS" "$second/build-release/SHA256SUMS"; then
    diff "$release/SHA256SUMS" "$second/build-release/SHA256SUMS"
    fail "the two clones made different releases"
fi
ok "the same release from both: $(tr '\n' ' ' < "$release/SHA256SUMS")"

# ---- what the release holds -------------------------------------------------------------------
epoch=$(git -C "$root" log -1 --format=%ct "$commit")
tar -tJf "$release/$tarball" | sort > "$work/tar.txt"
git -C "$root" ls-tree -r --name-only "$commit" | sed "s|^|mizlgroth-$version/|" | sort > "$work/commit.txt"
diff <(grep -v '/$' "$work/tar.txt") "$work/commit.txt" > "$work/tar.diff" ||
    { cat "$work/tar.diff"; fail "the tarball's files are not the commit's"; }
grep -v "^mizlgroth-$version/" "$work/tar.txt" && fail "files outside mizlgroth-$version/ in the tarball"
tar --utc -tvJf "$release/$tarball" | awk '{ print $4, $5 }' | sort -u > "$work/tar-times.txt"
[[ $(cat "$work/tar-times.txt") == "$(date -u -d "@$epoch" '+%F %R')" ]] ||
    fail "the tarball's times are not the commit's: $(tr '\n' ' ' < "$work/tar-times.txt")"
ok "the tarball: the commit's $(wc -l < "$work/commit.txt") files under mizlgroth-$version/, at its time"

[[ $(dpkg-deb -f "$release/$deb" Version) == "$version" ]] || fail "the package is not at $version"

# The zip: the page at its root with every script and style it loads, the version in profiles.js,
# each file 0644 at the commit's time (zip keeps it in UTC, to the even second rounded up).
site=$work/site
unzip -q "$release/$site_zip" -d "$site" || fail "unzip $site_zip"
[ -f "$site/index.html" ] || fail "no index.html at the root of the zip"
for file in $(sed -n -E 's/.*<(script|link)[^>]* (src|href)="([^":]+)".*/\3/p' "$site/index.html"); do
    [ -f "$site/$file" ] || fail "index.html loads $file, which the zip lacks"
done
for profile in hd wqhd; do
    [ -s "$site/mizlgroth_$profile.js" ] || fail "no mizlgroth_$profile.js in the zip"
done
grep -q -F "var MIZL_VERSION = '$version';" "$site/profiles.js" || fail "profiles.js is not at $version"
TZ=UTC zipinfo -T "$release/$site_zip" | awk '/^-/ { print $1, $7 }' | sort -u > "$work/zip-modes.txt"
[[ $(cat "$work/zip-modes.txt") == "-rw-r--r-- $(date -u -d "@$(((epoch + 1) / 2 * 2))" +%Y%m%d.%H%M%S)" ]] ||
    fail "the zip's modes and times: $(tr '\n' ' ' < "$work/zip-modes.txt")"
ok "the zip: index.html and what it loads, both programs, version $version, 0644 at the commit's time"

# ---- a clone with changes not committed -------------------------------------------------------
echo "# changed" >> "$first/CMakeLists.txt"
if (cd "$first" && packaging/make_release.sh build-release > "$work/dirty.txt" 2>&1); then
    fail "a release made with changes not committed"
fi
grep -q "not committed" "$work/dirty.txt" || fail "the refusal does not say why: $(cat "$work/dirty.txt")"
(cd "$release" && sha256sum --quiet --strict -c SHA256SUMS) || fail "the refusal touched the last release"
# The tarball's sources inside another git tree (here the first clone) are not its clone either.
tar -xJf "$release/$tarball" -C "$first/build-release"
if "$first/build-release/mizlgroth-$version/packaging/make_release.sh" "$work/inside" > "$work/inside.txt" 2>&1; then
    fail "a release made of the git tree around the tarball's sources"
fi
grep -q "not a git clone" "$work/inside.txt" || fail "the refusal does not say why: $(cat "$work/inside.txt")"
rm -rf "$first/build-release/mizlgroth-$version"
ok "changes not committed, or sources inside another git tree: no release, the last one left alone"

# ---- the tarball where there is no git --------------------------------------------------------
# A git on the PATH that only notes that it was asked; GIT_CEILING_DIRECTORIES keeps a real one
# from looking above the tarball's folder.
mkdir -p "$work/nogit/bin"
printf '#!/bin/sh\necho "$*" >> "%s"\nexit 1\n' "$work/git-calls.txt" > "$work/nogit/bin/git"
chmod 755 "$work/nogit/bin/git"
tar -xJf "$release/$tarball" -C "$work/nogit"
src=$work/nogit/mizlgroth-$version
(
    export PATH=$work/nogit/bin:$PATH GIT_CEILING_DIRECTORIES=$work/nogit
    cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        cmake --build "$src/build" -j "$jobs" &&
        ctest --test-dir "$src/build" -j "$jobs" -L unit --output-on-failure
) > "$work/tarball-build.txt" 2>&1 ||
    { tail -n 60 "$work/tarball-build.txt"; fail "the tarball does not configure, build and pass its unit tests"; }
[ -s "$work/git-calls.txt" ] && fail "the tarball's build asked for git: $(cat "$work/git-calls.txt")"
ok "the tarball without git: configured, built, unit tests: $(grep -o '[0-9]* tests failed out of [0-9]*' "$work/tarball-build.txt")"

((failures == 0)) || exit 1
