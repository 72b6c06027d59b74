#!/usr/bin/env bash
# Builds and runs every benchmark of the project, then prints one table: each
# figure beside its goal. A figure that misses its goal is marked "missed";
# the script fails only when something cannot be built or run.
#
#   scripts/bench.sh
#
# Build folder: build (set up and configured first if it is not), or
# $QUILLARENT_BUILD_DIR; at most $QUILLARENT_JOBS (default 4) compile jobs.
# Each benchmark's output and results stay in <build>/bench/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_BUILD_DIR:-$root/build}"
export QUILLARENT_JOBS="${QUILLARENT_JOBS:-4}"
host_runs=3

if [ ! -f "$build/CMakeCache.txt" ]; then
    QUILLARENT_BUILD_DIR="$build" bash "$root/scripts/build.sh"
fi

build="$(cd "$build" && pwd)"
results="$build/bench"
rm -rf "$results"
mkdir -p "$results"
echo "Measured on $(nproc) CPUs; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)." >"$results/machine.txt"

# Runs a command with its output in a log; stops with the log's end if it fails.
run() {
    local what="$1" log="$results/$2"
    shift 2
    echo "bench: $what" >&2
    if ! "$@" >"$log" 2>&1; then
        echo "bench: $what failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
}

# The bundles (with the page built and its packages installed on the way),
# the block benchmark and the test host.
run "building" build.log \
    cmake --build "$build" --parallel "$QUILLARENT_JOBS" --target \
        QuillarentMidi_VST3 QuillarentInstrument_VST3 quillarent_bench quillarent-vst3-host

run "block processing against its baseline" block.log \
    "$build/tests/bench/quillarent_bench" --benchmark_repetitions=5 \
        --benchmark_out="$results/block.json" --benchmark_out_format=json

run "the page's chord analysis" analysis.log \
    bash -c 'cd "$1" && npm run bench -- --outputJson "$2"' _ "$root/page" "$results/analysis.json"

# Its final check (a resent list leaves the DOM alone) is no figure: a failure
# is reported under the table, as long as the figures were written.
echo "bench: the page's main-thread time per event in Chromium" >&2
if ! (cd "$root/page" && QUILLARENT_BENCH_JSON="$results/notes.json" npm run bench:e2e) >"$results/notes.log" 2>&1; then
    if [ ! -f "$results/notes.json" ]; then
        echo "bench: the page's e2e bench failed; the end of $results/notes.log:" >&2
        tail -n 30 "$results/notes.log" >&2
        exit 1
    fi
    touch "$results/notes.check-failed"
fi

# Each run a new host process on a virtual display: the plug-in's load, then
# its editor opened once.
host="$build/tools/vst3-host/quillarent-vst3-host"
bundles=()
while IFS= read -r -d '' bundle; do
    bundles+=("$bundle")
done < <(find "$build/processor" -path '*_artefacts/Release/VST3/*.vst3' -prune -type d -print0 | sort -z)

if [ ${#bundles[@]} -eq 0 ]; then
    echo "bench: no bundles under $build/processor" >&2
    exit 1
fi

# A run whose host ends abnormally is made again, at most twice; the table
# lists such runs, since each is a fault of its own.
for i in "${!bundles[@]}"; do
    bundle="${bundles[$i]}"
    for ((n = 1; n <= host_runs; n++)); do
        for attempt in 1 2 3; do
            log="host-$i-$n-$attempt.log"
            echo "bench: loading $(basename "$bundle") and opening its editor ($n of $host_runs)" >&2
            if xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
                    "$host" timings "$bundle" >"$results/$log" 2>&1; then
                grep '^{' "$results/$log" >>"$results/host-$i.jsonl"
                break
            fi
            echo "$log: $(tail -n 1 "$results/$log")" >>"$results/host-failures.txt"
            if [ "$attempt" -eq 3 ]; then
                echo "bench: the test host failed three times; the end of $results/$log:" >&2
                tail -n 30 "$results/$log" >&2
                exit 1
            fi
        done
    done
done

# In a real DAW, when it and its kit are installed: each bundle inserted through
# Ardour's plug-in selector, each run a new Ardour on a virtual display.
for i in "${!bundles[@]}"; do
    echo "bench: inserting $(basename "${bundles[$i]}") in Ardour ($host_runs runs)" >&2
    status=0
    bash "$root/scripts/bench-ardour.sh" "${bundles[$i]}" "$host_runs" \
        >"$results/ardour-$i.jsonl" 2>"$results/ardour-$i.log" || status=$?
    if [ "$status" -eq 2 ]; then
        rm -f "$results/ardour-$i.jsonl"
        echo "bench: $(tail -n 1 "$results/ardour-$i.log"); no Ardour figures" >&2
        break
    elif [ "$status" -ne 0 ]; then
        echo "ardour-$i.log: $(tail -n 1 "$results/ardour-$i.log")" >>"$results/ardour-failures.txt"
    fi
done

# CPU of the editor, host plus every process below it: a chord held still, a
# new chord every 250 ms and every 50 ms, the window hidden by the host, then
# the host alone driven the same way; each run a new host, the bundles taking
# turns, so that a change in the machine's load falls on both.
for ((n = 1; n <= host_runs; n++)); do
    for i in "${!bundles[@]}"; do
        log="$results/cpu-$i-$n.log"
        echo "bench: CPU with $(basename "${bundles[$i]}")'s editor and without ($n of $host_runs)" >&2
        if ! node "$root/scripts/bench-cpu.mjs" "$host" "${bundles[$i]}" 10 >"$log" 2>&1; then
            echo "bench: the CPU run failed; the end of $log:" >&2
            tail -n 30 "$log" >&2
            exit 1
        fi
        grep '^{' "$log" >>"$results/cpu-$i.jsonl"
    done
done

# The same in Ardour, when it and its kit are installed: a session holding
# both bundles with a chord held, a window open, hidden, or none ever opened.
midi_bundle="" instrument_bundle=""
for bundle in "${bundles[@]}"; do
    case "$(basename "$bundle")" in
        *MIDI.vst3) midi_bundle="$bundle" ;;
        *) instrument_bundle="$bundle" ;;
    esac
done
if [ -n "$midi_bundle" ] && [ -n "$instrument_bundle" ]; then
    echo "bench: CPU of the editors in Ardour ($host_runs runs)" >&2
    status=0
    bash "$root/scripts/bench-ardour-cpu.sh" "$midi_bundle" "$instrument_bundle" "$host_runs" \
        >"$results/ardour-cpu.jsonl" 2>"$results/ardour-cpu.log" || status=$?
    if [ "$status" -eq 2 ]; then
        rm -f "$results/ardour-cpu.jsonl"
        echo "bench: $(tail -n 1 "$results/ardour-cpu.log"); no Ardour CPU figures" >&2
    elif [ "$status" -ne 0 ]; then
        echo "ardour-cpu.log: $(tail -n 1 "$results/ardour-cpu.log")" >>"$results/ardour-failures.txt"
    fi
fi

for bundle in "${bundles[@]}"; do
    printf '%s\t%s\n' "$(du -sb "$bundle" | cut -f1)" "$bundle"
done >"$results/sizes.tsv"

echo >&2
node "$root/scripts/bench-table.mjs" "$results"
