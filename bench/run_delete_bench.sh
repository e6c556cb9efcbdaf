#!/usr/bin/env bash
# Deleting back-dated batches against the sqlite3 CLI, measured in the same run: an income or
# expense batch of the busiest account and a special business between the two busiest accounts,
# dated YEARS before their last batch, through the deletion logic (account balances, the shift
# of every later batch, the deletes, one transaction), against the CLI running the same
# statements on a plain copy (target ratio <= 1.5).
#
#   bench/run_delete_bench.sh                  # the shared million-batch books, 1 year back
#   BOOKS=bench/out/books.dat YEARS=3 RUNS=5 bench/run_delete_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
BOOKS=${BOOKS:-/work/books/books-1m.dat}
YEARS=${YEARS:-1}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books delete-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
    BOOKS=$OUT/delete-books-1m.dat
    if [ ! -f "$BOOKS.plain.db" ]; then
        rm -f "$BOOKS" "$BOOKS.plain.db"
        "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
    fi
fi
value_of() { awk -v k="$1" '$1 == k {print $2}'; }

work=$OUT/delete-work.dat
plain=$OUT/delete-work.plain.db
peak=0
m() { printf '%s\n' "$@" | median; }
rows=()
for mode in batch business; do
    ours=() cli=()
    for round in $(seq "$RUNS"); do
        fresh_copy "$BOOKS" "$work"
        result=$("$BIN/delete-bench" "--$mode" "$work" "$YEARS")
        ours+=("$(value_of posting_seconds <<<"$result")")
        later=$(value_of later_batches <<<"$result")
        holds=$(value_of balances_hold <<<"$result")
        kb=$(value_of peak_kb <<<"$result"); [ "$kb" -gt "$peak" ] && peak=$kb
        reference=$(sed -n 's/^reference_sql //p' <<<"$result")
        fresh_copy "$BOOKS.plain.db" "$plain"
        start=$(now); sqlite3 "$plain" "$reference"; end=$(now)
        cli+=("$(elapsed "$start" "$end")")
        echo "$mode round $round: ours ${ours[-1]} s, sqlite3 ${cli[-1]} s (later batches $later, balances hold: $holds)" >&2
    done
    rows+=("$(awk -v o="$(m "${ours[@]}")" -v c="$(m "${cli[@]}")" -v n="$later" -v what="delete $mode $YEARS years back" \
        'BEGIN {printf "%-52s %9.3f %11.3f %7.2f", what ", " n " later", o, c, o / c}')")
done
rm -f "$work" "$plain"

{
    echo "deletion, $(date '+%Y-%m-%d %H:%M'), $(basename "$BOOKS"), $RUNS rounds, medians in seconds"
    printf '%-52s %9s %11s %7s\n' measurement ours reference ratio
    printf '%s\n' "${rows[@]}"
    echo "peak memory of the deleting process: $((peak / 1024)) MB"
    echo "target: ratio <= 1.5"
} | tee "$OUT/delete_bench.txt"
