#!/usr/bin/env bash
# Pictures of the main window for docs/screenshots/: the login face, each page after login,
# the password page and the rights window, the 记事 page and its calendar, the desktop panel
# with its reminder list, edit window, data search and a reminder tip; then the statistics charts (a pie of the expense
# distribution, the yearly balance line) and the query tabs 账户变动查询 and 历史交易查询 on
# generated books. The program runs under Xvfb on a copy of the empty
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
if [ ! -x "$build/bin/take-stat-screenshots" ] || [ ! -x "$build/bin/generate-books" ]; then
  ninja -j2 -C "$build" take-stat-screenshots generate-books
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
"$build/bin/generate-books" --batches 50000 --last-day 2025-12-31 --out "$work/books.dat" >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$build/bin/take-stat-screenshots" "$work/books.dat" "$out"
ls -1 "$out"
