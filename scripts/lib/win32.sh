# Shared pieces of the 32-bit Windows scripts (sourced by scripts/test-windows
# and scripts/package-windows): the build machine's packages, the cross build,
# and the wine prefix. Packages: the i686 MinGW compilers (posix threads: JUCE
# needs std::mutex), zlib for MinGW, wine in a 32-bit flavour, and deb-src
# entries for the libpng and libjpeg source packages, which Debian does not
# ship built for MinGW. Each step is skipped when already done.

. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

win32_enable_sources() {
    # deb-src entries for the binary sources apt is configured with, in a file
    # of our own, unless the machine has deb-src entries already.
    local f=/etc/apt/sources.list.d/caldrine-deb-src.sources
    if [ -f "$f" ] || grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
        || grep -qs '^deb-src' /etc/apt/sources.list; then
        return 0
    fi
    local entries
    entries=$(caldrine_deb_src_entries)
    if [ -z "$entries" ]; then
        echo "no binary apt sources configured: cannot add deb-src entries" >&2
        return 1
    fi
    printf '%s\n' "$entries" > "$f"
    caldrine_packages_update_needed
}

win32_install_deps() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
        caldrine_packages_update_needed
    fi
    win32_enable_sources
    # The 32-bit OpenGL drivers give wine's DXGI a display to enumerate: without
    # them JUCE's vertical-blank thread dereferences a missing output as soon as a
    # window opens. xvfb gives the editor's window its display.
    caldrine_install_packages g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
        libz-mingw-w64-dev wine wine32:i386 dpkg-dev cmake ninja-build python3 juce-modules-source \
        libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 xvfb xauth
}

# Configures (once) and builds the 32-bit Windows module and host in $1.
# Release: the build that ships is the one that is tested.
win32_build() {
    local dir=$1
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake"
    fi
    ninja -C "$dir" caldrine_plugin_VST3 caldrine_host
}

# The editor's images, drawn by the Linux build in $1 (configured when missing)
# into $1/gui.
win32_linux_gui_images() {
    local dir=$1
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    ninja -C "$dir" caldrine_gui_images
}

# Installs the images of the Linux build $1 (drawn there when missing) into the
# wine prefix's common application-data folder, where the module's editor looks.
win32_install_gui_images() {
    ninja -C "$1" caldrine_gui_images
    local gui="$WINEPREFIX/drive_c/ProgramData/Zentravo/Caldrine 6/gui"
    mkdir -p "$gui"
    cp "$1"/gui/*.png "$gui/"
}

# The bundle folder and the host program under build folder $1.
win32_find_bundle() {
    find "$1" -type d -name 'Caldrine 6.vst3' -path '*/VST3/*' -prune | head -n 1
}
win32_find_host() {
    find "$1" -type f \( -name caldrine-host.exe -o -name caldrine-host \) -not -path '*/CMakeFiles/*' | head -n 1
}

# A 32-bit wine prefix inside the build folder, headless and quiet; the
# mscoree/mshtml overrides keep wine from offering its runtime installers.
win32_wine_env() {
    export WINEPREFIX="$1/wine-prefix"
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine makes a Windows file name into a Unix one in the locale's character
    # set: in the C locale (a fresh root's clean environment) no name outside
    # ASCII can be made at all, where a Windows machine takes any.
    export LC_ALL=C.UTF-8
    # A server left over from an earlier run (one without a display in
    # particular) must be gone before the prefix is used again.
    wineserver -w 2>/dev/null || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1
        wineserver -w
    fi
}
