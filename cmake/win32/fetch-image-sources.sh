#!/bin/sh
# Unpacks Debian's source packages of libpng and libjpeg into DEST/png and
# DEST/jpeg (with Debian's patches applied), for the 32-bit Windows build,
# which has no MinGW binary packages of them. Needs deb-src entries in the
# apt sources (scripts/lib/win32.sh adds them).
# Usage: fetch-image-sources.sh DEST
set -eu
dest=$1
mkdir -p "$dest/download"
cd "$dest/download"

fetch() {  # package, directory name
    [ -f "$dest/$2/.unpacked" ] && return 0
    rm -rf "${dest:?}/$2"
    # Newest version first; a version the index lists may be missing from the
    # archive (a security update not yet mirrored), so fall back to older ones.
    for v in $(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -rV | uniq); do
        if apt-get source -q --download-only "$1=$v" >/dev/null 2>&1; then
            dpkg-source --no-check -x "${1}_${v#*:}.dsc" "$dest/$2" >/dev/null
            echo "$1 $v" > "$dest/$2/.unpacked"
            echo "unpacked $1 $v"
            return 0
        fi
    done
    echo "cannot fetch the source package $1 (deb-src entries missing?)" >&2
    return 1
}

fetch libpng1.6 png
fetch libjpeg-turbo jpeg
