#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure -j "$(nproc)" || status=$?
# A skipped test checked nothing (built without a part, or a case it could not set up here):
# the run fails and names it.
skipped=$(grep -E '^\[  SKIPPED \] [A-Za-z]|^SKIP   : |\*\*\*Skipped' Testing/Temporary/LastTest.log | sort -u || true)
if [ -n "$skipped" ]; then
  echo "Tests that were skipped:" >&2
  echo "$skipped" >&2
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
# The delivered template must pass its own check.
"$build/bin/tavenor-cli" --data "$build/bin/data.dat.template" verify
