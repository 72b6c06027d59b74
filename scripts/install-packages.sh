#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the test host need.
# Idempotent: apt-get skips what is already installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev patch ccache
    libasound2-dev libfreetype-dev libfontconfig-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev
    xvfb xauth x11-utils x11-apps xdotool openbox imagemagick tesseract-ocr
    libgtest-dev libbenchmark-dev
    chromium webp woff2
    clang libclang-rt-14-dev liblsan0 gdb
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node.js and npm: the machine's own when present, otherwise Debian's.
if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
