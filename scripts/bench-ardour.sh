#!/usr/bin/env bash
# Times the plug-in in a real DAW, Ardour 7, on a virtual display: from the
# click on "Insert Plugin(s)" in Ardour's plug-in selector to the plug-in's
# window, to its first text and to text in every typeface, counting the web-view
# helper processes started meanwhile. Driven with xdotool through the kit in
# ../shared/ardour (or $QUILLARENT_ARDOUR_KIT); one JSON line per run on
# standard output.
#
#   scripts/bench-ardour.sh <bundle.vst3> [runs]
#
# Needs ardour, Xvfb, openbox, xdotool, x11-utils and ImageMagick; exits with
# code 2, printing nothing, when any of them or the kit is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kit="${QUILLARENT_ARDOUR_KIT:-$root/../shared/ardour}"
bundle="$1"
runs="${2:-3}"
plugin="$(basename "$bundle" .vst3)"

for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "bench-ardour: $tool is missing" >&2; exit 2; }
done
[ -x "$kit/gui.sh" ] || { echo "bench-ardour: no kit in $kit" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/quillarent-ardour.XXXXXX")"
export TMPDIR="$work"
eval "$("$kit/ardour-env.sh" "$bundle" 2>/dev/null)"
trap '"$kit/gui.sh" stop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# A session with one MIDI track and no plug-in on it.
cat >"$work/empty.lua" <<'LUA'
ARDOUR.LuaAPI.list_plugins ()
assert (create_session (arg[1], arg[2], 48000), "create_session failed")
Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, ARDOUR.PluginInfo (), nil, nil, 1,
    "Ins", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (Session:save_state ("", false, false, false, false, false) == 0, "save failed")
close_session ()
LUA
session="$ARDOUR_KIT_ROOT/sessions/insert"
"$kit/lua-run.sh" "$work/empty.lua" "$session" insert >"$work/lua.log" 2>&1
cp "$session/insert.ardour" "$work/insert.ardour.pristine"

now() { date +%s%N; }
ms() { echo $(( ($1 - $2) / 1000000 )); }

# Pixels of an area of an image that pass an ImageMagick test.
pixels() { convert "$1" -crop "$2" +repage -fx "$3" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0; }

# The page's text, as the test host's timings look for it (Timings.cpp): a
# setting's label, light on the page's dark grey (a window not yet painted is
# light all over), then the title and a panel's heading, each in its own face.
first_text() {
    [ "$(pixels "$1" 160x26+110+266 'intensity>0.7?1:0')" -gt 150 ] &&
        [ "$(pixels "$1" 160x26+110+266 'intensity<0.4?1:0')" -gt 1000 ]
}
all_text() {
    [ "$(pixels "$1" 160x40+70+22 '(r>0.78&&g>0.5&&b<0.35)?1:0')" -gt 200 ] &&
        [ "$(pixels "$1" 145x20+447+110 'intensity>0.37?1:0')" -gt 200 ]
}

# Window-relative clicks: offsets from where xdotool places the window.
click_in() { # click_in WINDOW DX DY [COUNT]
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click --repeat "${4:-1}" --delay 80 1
}

for ((n = 1; n <= runs; n++)); do
    cp "$work/insert.ardour.pristine" "$session/insert.ardour"
    "$kit/gui.sh" start "$session/insert.ardour" >"$work/gui-$n.log" 2>&1
    export DISPLAY="$(cat "$ARDOUR_KIT_ROOT/gui/display")"

    ardour_pid="$(tail -n 1 "$ARDOUR_KIT_ROOT/gui/pids")"
    main="$(xdotool search --onlyvisible --name " - Ardour\$" | head -1)"
    xdotool windowactivate --sync "$main"
    xdotool key alt+m
    sleep 2

    # A double click in the track's empty processor box opens the selector.
    click_in "$main" 331 209 2
    for _ in $(seq 50); do selector="$(xdotool search --onlyvisible --name '^Plugin Selector$' | head -1)"; [ -n "$selector" ] && break; sleep 0.2; done
    [ -n "$selector" ] || { echo "bench-ardour: no plug-in selector (run $n)" >&2; exit 1; }
    sleep 1
    xdotool type --delay 20 "$plugin"
    sleep 1.5
    click_in "$selector" 100 34 2
    sleep 1

    helpers=" "
    start="$(now)"
    click_in "$selector" 776 608
    # Screenshots as fast as they can be taken, for 8 s after the window
    # appears; read afterwards, so that reading them does not slow the taking.
    window_ms=null first_ms=null all_ms=null top="" view="" shots=()
    while [ "$(ms "$(now)" "$start")" -lt 60000 ]; do
        for pid in $(pgrep -P "$ardour_pid" -f 'juce_gtkWebkitMain' || true); do
            case "$helpers" in *" $pid "*) ;; *) helpers="$helpers$pid " ;; esac
        done
        if [ -z "$top" ]; then
            top="$(xdotool search --onlyvisible --name ": $plugin \\(by " 2>/dev/null | head -1 || true)"
            [ -n "$top" ] && window_ms="$(ms "$(now)" "$start")"
        fi
        if [ -n "$top" ] && [ -z "$view" ]; then
            view="$(xwininfo -tree -id "$top" 2>/dev/null | awk '/1280x852/ { print $1; exit }')"
        fi
        if [ -n "$view" ]; then
            elapsed="$(ms "$(now)" "$start")"
            import -window "$view" "$work/shot-$elapsed.png" 2>/dev/null && shots+=("$elapsed")
            [ "$elapsed" -gt $((window_ms + 8000)) ] && break
        else
            sleep 0.02
        fi
    done
    for elapsed in "${shots[@]}"; do
        if [ "$first_ms" = null ] && first_text "$work/shot-$elapsed.png"; then first_ms="$elapsed"; fi
        if [ "$first_ms" != null ] && all_text "$work/shot-$elapsed.png"; then all_ms="$elapsed"; break; fi
    done
    rm -f "$work"/shot-*.png
    count=$(echo $helpers | wc -w)

    "$kit/gui.sh" stop >/dev/null 2>&1 || true
    echo "{\"bundle\": \"$bundle\", \"insertToWindowMs\": $window_ms, \"insertToFirstTextMs\": $first_ms, \"insertToAllTextMs\": $all_ms, \"helpersStarted\": $count}"
done
