#!/usr/bin/env bash
# A back-dated special business against the sqlite3 CLI, measured in the same run: a transfer
# between the two busiest accounts of the books, dated YEARS before their last batch, through
# the posting logic (business row, both batches, counters, account balances, the shifts of
# every later batch on both accounts, both own balances, in one transaction), against the CLI
# running the same inserts and the two shift UPDATEs on a plain copy (target ratio <= 1.5).
#
#   bench/run_speci_bench.sh                 # the shared million-batch books, 5 years back
#   BOOKS=bench/out/books.dat YEARS=9 RUNS=5 bench/run_speci_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
BOOKS=${BOOKS:-/work/books/books-1m.dat}
YEARS=${YEARS:-5}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books speci-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
    BOOKS=$OUT/speci-books-1m.dat
    if [ ! -f "$BOOKS.plain.db" ]; then
        rm -f "$BOOKS" "$BOOKS.plain.db"
        "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
    fi
fi
value_of() { awk -v k="$1" '$1 == k {print $2}'; }

work=$OUT/speci-work.dat
plain=$OUT/speci-work.plain.db
ours=() cli=() peak=0
for round in $(seq "$RUNS"); do
    fresh_copy "$BOOKS" "$work"
    result=$("$BIN/speci-bench" --transfer "$work" "$YEARS")
    ours+=("$(value_of posting_seconds <<<"$result")")
    later=$(value_of later_batches <<<"$result")
    holds=$(value_of balances_hold <<<"$result")
    kb=$(value_of peak_kb <<<"$result"); [ "$kb" -gt "$peak" ] && peak=$kb
    reference=$(sed -n 's/^reference_sql //p' <<<"$result")
    fresh_copy "$BOOKS.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" "$reference"; end=$(now)
    cli+=("$(elapsed "$start" "$end")")
    echo "round $round: ours ${ours[-1]} s, sqlite3 ${cli[-1]} s (later batches $later, balances hold: $holds)" >&2
done
rm -f "$work" "$plain"

m() { printf '%s\n' "$@" | median; }
o=$(m "${ours[@]}"); c=$(m "${cli[@]}")
{
    echo "special business, $(date '+%Y-%m-%d %H:%M'), $(basename "$BOOKS"), $RUNS rounds, medians in seconds"
    printf '%-52s %9s %11s %7s\n' measurement ours reference ratio
    awk -v o="$o" -v c="$c" -v n="$later" -v y="$YEARS" 'BEGIN {printf "%-52s %9.3f %11.3f %7.2f\n", "transfer " y " years back, " n " later (sqlite3)", o, c, o / c}'
    echo "peak memory of the posting process: $((peak / 1024)) MB"
    echo "target: ratio <= 1.5"
} | tee "$OUT/speci_bench.txt"
