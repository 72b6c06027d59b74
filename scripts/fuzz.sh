#!/usr/bin/env bash
# The sanitizer runs: builds tests/fuzz/sanitize with clang into build-sanitize/
# (once; later calls only check it), then runs one of
#   state_restore  libFuzzer on the state restore, AddressSanitizer and UBSan
#   midi_blocks    libFuzzer on block processing with hostile MIDI, same sanitizers
#   tsan           the processor's in-process tests under ThreadSanitizer
#   asan           the same tests under AddressSanitizer and UBSan
#   all            the four in turn (the default)
# Each fuzzer starts from its seed corpus in tests/fuzz/corpus/<name>/ and stops
# after QUILLARENT_FUZZ_SECONDS (default 60). Inputs it finds are kept in
# build-sanitize/corpus/<name>/, a failing input in build-sanitize/artifacts/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_SANITIZE_DIR:-$root/build-sanitize}"
seconds="${QUILLARENT_FUZZ_SECONDS:-60}"
jobs="${QUILLARENT_JOBS:-4}"
what="${1:-all}"

case "$what" in
    state_restore|midi_blocks|tsan|asan|all) ;;
    *) echo "usage: $0 [state_restore|midi_blocks|tsan|asan|all]" >&2; exit 2 ;;
esac

build_once() {
    mkdir -p "$build"
    # CTest may start several of these at once: one builds, the others wait.
    exec 9>"$build/.build-lock"
    flock 9

    if [ ! -f "$build/build.ninja" ]; then
        local juce
        juce="$(bash "$root/scripts/fetch-juce.sh" | tail -n 1)"

        local launcher=()
        if command -v ccache >/dev/null 2>&1; then
            launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
        fi

        cmake -S "$root/tests/fuzz/sanitize" -B "$build" -G Ninja \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DQUILLARENT_JUCE_DIR="$juce" \
            "${launcher[@]}"
    fi

    cmake --build "$build" --parallel "$jobs"
    flock -u 9
}

run_fuzzer() {
    local name="$1"
    local corpus="$build/corpus/$name"
    local artifacts="$build/artifacts"
    local extra=()
    mkdir -p "$corpus" "$artifacts"

    if [ -f "$root/tests/fuzz/$name.dict" ]; then
        extra+=(-dict="$root/tests/fuzz/$name.dict")
    fi

    echo "== fuzz_$name for ${seconds} s"
    # A hang counts as a failure after 10 s; new inputs go to the first
    # directory, so the committed seeds stay as they are.
    UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
        "$build/fuzz_$name" \
            -max_total_time="$seconds" \
            -timeout=10 \
            -rss_limit_mb=2048 \
            -max_len=8192 \
            -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" \
            "${extra[@]}" \
            "$corpus" "$root/tests/fuzz/corpus/$name"
}

run_tests() {
    local flavour="$1"
    echo "== ${flavour}_processor_tests"
    TSAN_OPTIONS="halt_on_error=1:${TSAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
        "$build/${flavour}_processor_tests"
}

build_once

case "$what" in
    state_restore|midi_blocks) run_fuzzer "$what" ;;
    tsan|asan) run_tests "$what" ;;
    all)
        run_fuzzer state_restore
        run_fuzzer midi_blocks
        run_tests tsan
        run_tests asan
        ;;
esac
