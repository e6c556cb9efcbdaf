#!/usr/bin/env bash
# Installs what is needed, builds, and starts Tavenor on the data file next to the program
# (made from the template at the first build, never overwritten by a later one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
exec "$build/bin/tavenor"
