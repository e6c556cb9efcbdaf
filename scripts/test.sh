#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)"
# The delivered template must pass its own check.
"$build/bin/tavenor-cli" --data "$build/bin/data.dat.template" verify
