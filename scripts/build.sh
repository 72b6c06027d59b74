#!/usr/bin/env bash
# Sets up what is missing, then builds both plug-in bundles (with the current
# page inside), the test host and the tests.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_BUILD_DIR:-$root/build}"

bash "$root/scripts/configure.sh"
cmake --build "$build" --parallel "${QUILLARENT_JOBS:-$(nproc)}"

echo "Bundles:"
find "$build/processor" -maxdepth 4 -name '*.vst3' -type d -print
