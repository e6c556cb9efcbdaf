#!/usr/bin/env bash
# The journal of the 记账 page on a million batches against the sqlite3 CLI running the same
# statements, measured alternately in one run (see journal_bench.cpp for what is timed).
#
#   bench/run_journal_bench.sh                 # 1000000 batches, 3 rounds
#   SIZE=200000 RUNS=5 bench/run_journal_bench.sh
#   ONLY=scroll bench/run_journal_bench.sh    # the scroll and the peak memory only
#
# BOOKS may name existing books (a data file with its .plain.db beside it); they are copied,
# never written. Otherwise books ending today are generated into bench/out/. The table is also
# written to bench/out/journal_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
SIZE=${SIZE:-1000000}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_journal_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books journal-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

books=${BOOKS:-$OUT/journal-books-$SIZE.dat}
if [ -z "${BOOKS:-}" ]; then
    rm -f "$books" "$books.plain.db"
    "$BIN/generate-books" --batches "$SIZE" --last-day "$(date +%F)" --out "$books" --plain >&2
fi
work=$OUT/journal-work.dat
plain=$OUT/journal-work.plain.db
fresh_copy "$books" "$work"
fresh_copy "$books.plain.db" "$plain"
# Both sides start with the file in the page cache.
cat "$work" "$plain" >/dev/null

"$BIN/journal-bench" "$work" "$plain" "$RUNS" ${ONLY:+"$ONLY"} | tee "$OUT/journal_bench.txt"
rm -f "$work" "$plain"
