#!/usr/bin/env bash
# The statistics tabs on a million batches against the sqlite3 CLI running the best single
# statement for the same table, measured alternately in one run (see stats_bench.cpp):
# the month statistic of the last whole month, the year statistic and the item statistic of the
# last whole year, and both balance series of the busiest account.
#
#   bench/run_stats_bench.sh                    # the shared books if present, 3 rounds
#   BOOKS=path/to/books.dat RUNS=5 bench/run_stats_bench.sh
#   SIZE=200000 bench/run_stats_bench.sh        # generate books of that size instead
#
# BOOKS (default /work/books/books-1m.dat when it exists) names a data file with its .plain.db
# beside it; both are copied into bench/out/, never written. The table is also written to
# bench/out/stats_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_stats_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books stats-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ -z "${BOOKS:-}" ] && [ -z "${SIZE:-}" ] && [ -f /work/books/books-1m.dat.plain.db ]; then
    BOOKS=/work/books/books-1m.dat
fi
books=${BOOKS:-$OUT/stats-books-${SIZE:-1000000}.dat}
if [ -z "${BOOKS:-}" ]; then
    rm -f "$books" "$books.plain.db"
    "$BIN/generate-books" --batches "${SIZE:-1000000}" --last-day "$(date +%F)" --out "$books" --plain >&2
fi
work=$OUT/stats-work.dat
plain=$OUT/stats-work.plain.db
fresh_copy "$books" "$work"
fresh_copy "$books.plain.db" "$plain"
chmod u+w "$work" "$plain"
# Both sides start with the file in the page cache.
cat "$work" "$plain" >/dev/null

"$BIN/stats-bench" "$work" "$plain" "$RUNS" | tee "$OUT/stats_bench.txt"
rm -f "$work" "$plain" "$work-journal"
