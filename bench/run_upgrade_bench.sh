#!/usr/bin/env bash
# The upgrade of a 1.55 file (its step 1552 rebuilds every running balance) against the same
# rebuild as one window-function UPDATE in the sqlite3 CLI on a plain copy, alternately in one
# run.
#
#   bench/run_upgrade_bench.sh            # 1000000 batches, 3 rounds
#   SIZE=100000 RUNS=5 bench/run_upgrade_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
SIZE=${SIZE:-1000000}
RUNS=${RUNS:-3}
SEED=${SEED:-1}
OUT=$ROOT/bench/out

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books upgrade-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"


books=$OUT/books-$SIZE.dat
[ -f "$books" ] || "$BIN/generate-books" --batches "$SIZE" --seed "$SEED" --out "$books" >&2
old=$OUT/books-$SIZE-v155.dat
rm -f "$old" "$old.plain.db"
"$BIN/upgrade-bench" --make-155 "$books" "$old"

REBUILD="UPDATE tFinaBatch SET CurBal = r.bal FROM (SELECT ID, sum(CAST(round(OccurBal * 10000) AS INTEGER)) OVER (PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING) / 10000.0 AS bal FROM tFinaBatch) AS r WHERE tFinaBatch.ID = r.ID;"

work=$OUT/upgrade-work.dat
plain=$OUT/upgrade-work.plain.db
ours=() cli=()
for round in $(seq "$RUNS"); do
    fresh_copy "$old" "$work"
    ours+=("$("$BIN/upgrade-bench" "$work" | awk '$1 == "upgrade_seconds" {print $2}')")
    rm -f "$work"
    fresh_copy "$old.plain.db" "$plain"
    start=$(now)
    sqlite3 "$plain" "$REBUILD"
    end=$(now)
    cli+=("$(elapsed "$start" "$end")")
    rm -f "$plain"
    sync
    echo "round $round: upgrade ${ours[-1]} s, sqlite3 rebuild ${cli[-1]} s" >&2
done
ours_s=$(printf '%s\n' "${ours[@]}" | median)
cli_s=$(printf '%s\n' "${cli[@]}" | median)
{
    echo "upgrade of a 1.55 file vs the rebuild UPDATE in the sqlite3 CLI, $(date '+%Y-%m-%d %H:%M'), $RUNS rounds"
    printf '%-9s %10s %11s %7s\n' batches upgrade_s sqlite3_s ratio
    awk -v n="$SIZE" -v o="$ours_s" -v c="$cli_s" 'BEGIN {printf "%-9s %10.3f %11.3f %7.2f\n", n, o, c, o / c}'
    echo "target: ratio <= 1.5"
} | tee "$OUT/upgrade_bench.txt"
