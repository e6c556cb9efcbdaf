#!/usr/bin/env bash
# The diary's search and export over ten years of notes (every day, week, month and year)
# against the same statements in the sqlite3 CLI, measured alternately in one run (see
# diary_bench.cpp).
#
#   bench/run_diary_bench.sh                  # 3 rounds
#   RUNS=5 bench/run_diary_bench.sh
#
# The notes do not depend on the number of batches, so small books are generated into
# bench/out/. The table is also written to bench/out/diary_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_diary_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books diary-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

books=$OUT/diary-books.dat
rm -f "$books" "$books.plain.db" "$books-journal"
"$BIN/generate-books" --batches 20000 --last-day "$(date +%F)" --out "$books" --plain >&2
cat "$books" "$books.plain.db" >/dev/null

"$BIN/diary-bench" "$books" "$books.plain.db" "$RUNS" | tee "$OUT/diary_bench.txt"
rm -f "$books" "$books.plain.db" "$books-journal"
