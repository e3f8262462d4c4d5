#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages by name, and
# SDL3 built from Debian's own source package when no SDL3 3.2 is installed.
# On a machine that already has everything it does no work and prints nothing.
#
# Prints the SDL3 install prefix on standard output when --print-prefix is given.
set -euo pipefail

SDL_VERSION="3.2.10+ds-1"
SDL_SUITE="trixie"
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/quessar"
SDL_DIR="$CACHE_ROOT/sdl3-$SDL_VERSION"
SDL_PREFIX="$SDL_DIR/prefix"

if [[ "${1:-}" == "--print-prefix" ]]; then
    echo "$SDL_PREFIX"
    exit 0
fi

# Packages the build, the tests and the content builder use.
PACKAGES=(
    g++ cmake make ninja-build pkgconf python3 git xxd
    libgtest-dev libgmock-dev libbenchmark-dev
    librsvg2-dev libcairo2-dev libfreetype-dev libssl-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool openbox x11-utils libpng-dev
    fonts-dejavu-core fonts-dejavu-extra librsvg2-bin
    fluidsynth fluid-soundfont-gm sox espeak-ng
)
# What SDL3's own build needs for real video and audio back ends.
SDL_BUILD_PACKAGES=(
    dpkg-dev
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev
    libxss-dev libxtst-dev libxinerama-dev libxxf86vm-dev libxkbcommon-dev
    libwayland-dev wayland-protocols libdecor-0-dev libegl-dev libgl-dev libgles-dev
    libdrm-dev libgbm-dev libudev-dev libdbus-1-dev
    libasound2-dev libpulse-dev libpipewire-0.3-dev
)

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
    # dpkg-query lists every named package it knows; the rest are not installed.
    local wanted=("$@") installed
    installed=$(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
        awk -F'\t' '$2 == "installed" { print $1 }' | sed 's/:.*//' || true)
    local p
    for p in "${wanted[@]}"; do
        grep -qxF "$p" <<<"$installed" || echo "$p"
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    ((${#missing[@]} == 0)) && return 0
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    local log
    log=$(mktemp)
    if ! as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
        if ! { as_root apt-get update -q && as_root apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
            tail -n 30 "$log" >&2
            rm -f "$log"
            exit 1
        fi
    fi
    rm -f "$log"
}

sdl3_present() {
    PKG_CONFIG_PATH="$SDL_PREFIX/lib/pkgconfig:$SDL_PREFIX/lib/x86_64-linux-gnu/pkgconfig:${PKG_CONFIG_PATH:-}" \
        pkg-config --exists 'sdl3 >= 3.2'
}

# The first Debian archive URI of the machine's own apt sources, so no host is
# ever written down here.
debian_uri() {
    local uri
    uri=$(grep -hE '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '{ print $2 }' | grep -v -- '-security' | head -n 1 || true)
    if [[ -z "$uri" && -f /etc/apt/sources.list ]]; then
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' \
            /etc/apt/sources.list | grep -v -- '-security' | head -n 1 || true)
    fi
    [[ -n "$uri" ]] || { echo "setup: no Debian archive in the apt sources" >&2; exit 1; }
    echo "$uri"
}

build_sdl3() {
    install_packages "${SDL_BUILD_PACKAGES[@]}"
    echo "setup: building SDL3 $SDL_VERSION into $SDL_DIR" >&2
    local apt_dir="$SDL_DIR/apt" src_dir="$SDL_DIR/source"
    rm -rf "$apt_dir" "$src_dir" "$SDL_DIR/build"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_dir"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    echo "deb-src [signed-by=$keyring] $(debian_uri) $SDL_SUITE main" >"$apt_dir/sources.list"
    local apt_opts=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=$(id -un)"
    )
    apt-get "${apt_opts[@]}" update -qq >/dev/null
    (cd "$src_dir" && apt-get "${apt_opts[@]}" source -qq "libsdl3=$SDL_VERSION" >/dev/null 2>&1)
    local tree
    tree=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name 'libsdl3-*' | head -n 1)
    [[ -n "$tree" ]] || { echo "setup: SDL3 source was not unpacked" >&2; exit 1; }
    cmake -S "$tree" -B "$SDL_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$SDL_PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_INSTALL_TESTS=OFF >"$SDL_DIR/configure.log" 2>&1 ||
        { tail -n 30 "$SDL_DIR/configure.log" >&2; exit 1; }
    cmake --build "$SDL_DIR/build" --parallel "$(nproc)" >"$SDL_DIR/build.log" 2>&1 ||
        { tail -n 30 "$SDL_DIR/build.log" >&2; exit 1; }
    cmake --install "$SDL_DIR/build" >/dev/null
    rm -rf "$apt_dir" "$src_dir" "$SDL_DIR/build"
}

install_packages "${PACKAGES[@]}"
sdl3_present || build_sdl3
sdl3_present || { echo "setup: SDL3 3.2 is still not available" >&2; exit 1; }
