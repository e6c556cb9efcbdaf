#!/usr/bin/env bash
# Pictures of the main window for docs/screenshots/: the login face, each page after login,
# the password page and the rights window. The program runs under Xvfb on a copy of the empty
# template in a temporary program folder, with its safety folder inside that folder too, so
# nothing of the person running it is touched.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case "$build" in /*) ;; *) build=$root/$build ;; esac

if [ ! -x "$build/bin/take-screenshots" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  ninja -j2 -C "$build" take-screenshots data_file
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog" "$work/xdg"
cp "$build/bin/data.dat.template" "$work/prog/data.dat"

out=$root/docs/screenshots
mkdir -p "$out"
XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$build/bin/take-screenshots" "$work/prog" "$out"
ls -1 "$out"
