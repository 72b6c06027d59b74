#!/usr/bin/env bash
# CPU of the plug-in's editor in a real DAW, Ardour 7, on a virtual display: a
# session with one MIDI track per bundle, each holding the bundle and a chord
# held (the kit's "Test Chord Source"), measured as Ardour and every process
# below it, in % of one core, each phase for the given seconds (default 20):
#   noneOpened  the session with no plug-in window ever opened (the baseline);
#   oneOpen     the first bundle's window open (the page shown);
#   oneHidden   that window then closed, which Ardour does by hiding it;
#   bothHidden  (a new Ardour) both windows opened, then both closed.
# Each run starts Ardour three times; one JSON line per run on standard output.
#
#   scripts/bench-ardour-cpu.sh <midi.vst3> <instrument.vst3> [runs] [seconds]
#
# Needs what scripts/bench-ardour.sh needs, and wmctrl; exits with code 2,
# printing nothing, when any of it or the kit is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kit="${QUILLARENT_ARDOUR_KIT:-$root/../shared/ardour}"
[ $# -ge 2 ] || { sed -n '2,13p' "$0" >&2; exit 1; }
bundles=("$1" "$2")
runs="${3:-3}"
seconds="${4:-20}"
plugins=("$(basename "$1" .vst3)" "$(basename "$2" .vst3)")

for tool in ardour ardour7-lua Xvfb openbox xdotool wmctrl node; do
    command -v "$tool" >/dev/null 2>&1 || { echo "bench-ardour-cpu: $tool is missing" >&2; exit 2; }
done
[ -x "$kit/gui.sh" ] || { echo "bench-ardour-cpu: no kit in $kit" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quillarent-ardour-cpu.XXXXXX")"
export TMPDIR="$work"
eval "$("$kit/ardour-env.sh" "${bundles[@]}" 2>/dev/null)"
trap '"$kit/gui.sh" stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# The kit's session: each bundle on its track behind a chord source, which is
# left holding its first chord (Cmaj7).
session="$ARDOUR_KIT_ROOT/sessions/cpu"
"$kit/lua-run.sh" "$kit/lua/create.lua" "$session" cpu "${plugins[0]}" "${plugins[1]}" >"$work/create.log" 2>&1
"$kit/lua-run.sh" "$kit/lua/process.lua" "$session" cpu 1 >"$work/process.log" 2>&1
grep -q 'PROCESS OK' "$work/process.log" || { echo "bench-ardour-cpu: the session did not pass MIDI through; see $work/process.log" >&2; exit 1; }
cp "$session/cpu.ardour" "$work/cpu.ardour.pristine"

# Marks the windows of the named plug-ins open in the session, as the kit's
# gui.sh does for one: Ardour opens them on load.
mark_open() {
    python3 - "$session/cpu.ardour" "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
path, plugs = sys.argv[1], sys.argv[2:]
tree = ET.parse(path); s = tree.getroot()
extra = s.find('Extra') if s.find('Extra') is not None else ET.SubElement(s, 'Extra')
ui = extra.find('UI') if extra.find('UI') is not None else ET.SubElement(extra, 'UI')
for r in s.iter('Route'):
    for p in r.findall('Processor'):
        if p.get('name') in plugs:
            ET.SubElement(ui, 'Window', name='P-%s-%s' % (r.get('id'), p.get('id')), visible='1')
tree.write(path, encoding='UTF-8', xml_declaration=True)
PY
}

start() { # start [PLUGIN...]: a new Ardour on the pristine session, these windows open
    cp "$work/cpu.ardour.pristine" "$session/cpu.ardour"
    rm -f "$session"/*.pending
    [ $# -eq 0 ] || mark_open "$@"
    "$kit/gui.sh" start "$session/cpu.ardour" >>"$work/gui.log" 2>&1
    export DISPLAY="$(cat "$ARDOUR_KIT_ROOT/gui/display")"
    ardour_pid="$(tail -n 1 "$ARDOUR_KIT_ROOT/gui/pids")"
}

window_of() { xdotool search --onlyvisible --name ": $1 \\(by " 2>/dev/null | head -1 || true; }

wait_window() {
    for _ in $(seq 120); do [ -n "$(window_of "$1")" ] && return 0; sleep 0.5; done
    echo "bench-ardour-cpu: no window for $1" >&2
    return 1
}

# Closed with the window manager, as a user closes it: Ardour hides it.
hide_window() {
    wmctrl -i -c "$(window_of "$1")"
    for _ in $(seq 40); do [ -z "$(window_of "$1")" ] && return 0; sleep 0.25; done
    echo "bench-ardour-cpu: the window of $1 did not go" >&2
    return 1
}

measure() { node "$root/scripts/bench-proc.mjs" "$ardour_pid" "$seconds"; }

# Ardour's start and the page's first draw settle before a phase.
settle=15

for ((n = 1; n <= runs; n++)); do
    start
    sleep "$settle"
    none="$(measure)"
    "$kit/gui.sh" stop >/dev/null 2>&1

    start "${plugins[0]}"
    wait_window "${plugins[0]}"
    sleep "$settle"
    one_open="$(measure)"
    hide_window "${plugins[0]}"
    sleep 5
    one_hidden="$(measure)"
    "$kit/gui.sh" stop >/dev/null 2>&1

    start "${plugins[@]}"
    wait_window "${plugins[0]}"
    wait_window "${plugins[1]}"
    sleep "$settle"
    hide_window "${plugins[0]}"
    hide_window "${plugins[1]}"
    sleep 5
    both_hidden="$(measure)"
    "$kit/gui.sh" stop >/dev/null 2>&1

    echo "{\"bundles\": [\"${bundles[0]}\", \"${bundles[1]}\"], \"seconds\": $seconds, \"noneOpened\": $none, \"oneOpen\": $one_open, \"oneHidden\": $one_hidden, \"bothHidden\": $both_hidden}"
done
