#!/usr/bin/env bash
# The main job: set up what is missing, build both bundles, then open the
# instrument's editor in the test host and play a short chord progression
# into it (on the display if there is one, otherwise under Xvfb, with a
# screenshot of the editor).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLARENT_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
bash "$root/scripts/demo.sh" "$build"
