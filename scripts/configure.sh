#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs before building: the Debian
# packages, JUCE 8 from Debian's source package, and a configured build
# directory. Safe to run again; it only does what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-packages.sh"
juce="$(bash "$root/scripts/fetch-juce.sh" | tail -n 1)"

# The framework's tool build (juceaide) remembers the JUCE tree it was made
# from and refuses another: after a change of the patch set it starts afresh.
tools_cache="$build/JUCE/tools/CMakeCache.txt"
if [ -f "$tools_cache" ] && ! grep -qF "$juce/" "$tools_cache"; then
    rm -rf "$build/JUCE/tools"
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DQUILLARENT_JUCE_DIR="$juce" \
    "${launcher[@]}"
