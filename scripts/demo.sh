#!/usr/bin/env bash
# Opens the instrument's editor in the test host and plays a short chord
# progression into it: in a window on this display when there is one, else on
# a virtual one (Xvfb). Writes a screenshot of the editor and prints where.
#   scripts/demo.sh [build-dir]     (default: build; configured and built first)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$root" && mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)"

if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "demo: $build is not a configured build; run scripts/run.sh first" >&2
    exit 1
fi

cmake --build "$build" --parallel 4 --target quillarent-vst3-host QuillarentInstrument_VST3 >&2

host="$build/tools/vst3-host/quillarent-vst3-host"
bundle="$build/processor/QuillarentInstrument_artefacts/Release/VST3/Quillarent.vst3"
shot="$build/demo/quillarent-editor.png"
mkdir -p "$(dirname "$shot")"
rm -f "$shot"

# Each chord for about a second and a half: Cmaj7, Am7, Dm9, G7sus4, G7, Cmaj7.
steps=(--wait-page 60
       --notes 48,60,64,67,71 --sleep 1.5
       --notes 45,57,60,64,67 --sleep 1.5
       --notes 50,60,64,65,69 --sleep 1.5
       --notes 43,60,62,65,67 --sleep 1.5
       --notes 43,59,62,65,67 --sleep 1.5
       --notes 48,59,64,67,72 --sleep 1.5
       --shot "$shot")

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "demo: opening the editor on $DISPLAY; close its window to end" >&2
    "$host" editor "$bundle" "${steps[@]}" --wait-closed
else
    echo "demo: no display reachable; playing on a virtual one (Xvfb)" >&2
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$host" editor "$bundle" "${steps[@]}"
fi

if [ ! -f "$shot" ]; then
    echo "demo: no screenshot was written" >&2
    exit 1
fi

echo "Screenshot of the editor: $shot"
