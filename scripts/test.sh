#!/usr/bin/env bash
# Builds everything and runs every test: the processor, the page archive, the
# editor and bridge, both bundles in the test host, and the page's own unit and
# browser tests. Ends with ctest's summary.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --timeout 900 --parallel "${QUILLARENT_TEST_JOBS:-2}"
