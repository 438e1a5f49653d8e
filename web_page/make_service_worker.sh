#!/usr/bin/env bash
# Writes the site's service worker, SITE/sw.js: web_page/sw.js with two lines ahead of it, the
# build's name (MIZL_BUILD, a hash of every file of the site, their names and web_page/sw.js)
# and the list of the site's files that it keeps (MIZL_SITE_FILES). The same files give the
# same bytes, and any change to one of them gives a new build's name.
#
#   web_page/make_service_worker.sh SITE     run last, once every other file is in SITE
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The files of the site, by name in byte order, sw.js left out.
site_files() {
    (cd "$1" && find . -type f ! -name sw.js -printf '%P\n' | LC_ALL=C sort)
}

# The first 16 hex digits of a SHA-256 over each file's own and its name, and the worker's code.
build_name() {
    local site=$1 files=$2
    { (cd "$site" && xargs -d '\n' sha256sum <<< "$files"); sha256sum < "$here/sw.js"; } |
        sha256sum | cut -c1-16
}

# The names as a JavaScript list: the site itself (its folder's URL, the page's start) first.
file_list() {
    local files=$1 name list="'./'"
    while IFS= read -r name; do
        list+=", '$name'"
    done <<< "$files"
    printf '[%s]' "$list"
}

main() {
    if [ $# -ne 1 ] || [ ! -f "$1/index.html" ]; then
        echo "usage: $0 SITE (a folder holding the site's index.html)" >&2
        exit 2
    fi
    local site=$1 files
    files=$(site_files "$site")
    {
        echo "// Written by web_page/make_service_worker.sh for this build of the site."
        echo "var MIZL_BUILD = '$(build_name "$site" "$files")';"
        echo "var MIZL_SITE_FILES = $(file_list "$files");"
        echo
        cat "$here/sw.js"
    } > "$site/sw.js.part"
    mv "$site/sw.js.part" "$site/sw.js"
}

main "$@"
