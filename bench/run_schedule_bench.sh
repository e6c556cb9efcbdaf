#!/usr/bin/env bash
# The catch-up of a daily schedule after a pause of YEARS (about 365 postings a year) on the
# busiest account of the books, through the posting logic, against the sqlite3 CLI running the
# same inserts plus one windowed UPDATE of the account's later balances on a plain copy, in the
# same run (target ratio <= 2: later balances are shifted once per run, not once per posting).
#
#   bench/run_schedule_bench.sh               # the shared million-batch books, 3 years
#   BOOKS=bench/out/books.dat YEARS=1 RUNS=5 bench/run_schedule_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
BOOKS=${BOOKS:-/work/books/books-1m.dat}
YEARS=${YEARS:-3}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books schedule-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
    BOOKS=$OUT/schedule-books-1m.dat
    if [ ! -f "$BOOKS.plain.db" ]; then
        rm -f "$BOOKS" "$BOOKS.plain.db"
        "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
    fi
fi
value_of() { awk -v k="$1" '$1 == k {print $2}'; }

work=$OUT/schedule-work.dat
plain=$OUT/schedule-work.plain.db
reference=$OUT/schedule-reference.sql
ours=() cli=() peak=0
for round in $(seq "$RUNS"); do
    fresh_copy "$BOOKS" "$work"
    result=$("$BIN/schedule-bench" "$work" "$YEARS" "$reference")
    ours+=("$(value_of posting_seconds <<<"$result")")
    postings=$(value_of postings <<<"$result")
    later=$(value_of later_batches <<<"$result")
    holds=$(value_of balances_hold <<<"$result")
    kb=$(value_of peak_kb <<<"$result"); [ "$kb" -gt "$peak" ] && peak=$kb
    fresh_copy "$BOOKS.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" <"$reference"; end=$(now)
    cli+=("$(elapsed "$start" "$end")")
    echo "round $round: ours ${ours[-1]} s, sqlite3 ${cli[-1]} s ($postings postings, $later later batches, balances hold: $holds)" >&2
done
rm -f "$work" "$plain" "$reference"

m() { printf '%s\n' "$@" | median; }
o=$(m "${ours[@]}"); c=$(m "${cli[@]}")
{
    echo "scheduled catch-up, $(date '+%Y-%m-%d %H:%M'), $(basename "$BOOKS"), $RUNS rounds, medians in seconds"
    printf '%-52s %9s %11s %7s\n' measurement ours reference ratio
    awk -v o="$o" -v c="$c" -v n="$postings" -v y="$YEARS" 'BEGIN {printf "%-52s %9.3f %11.3f %7.2f\n", "daily schedule, " y " years paused, " n " postings", o, c, o / c}'
    echo "peak memory of the posting process: $((peak / 1024)) MB"
    echo "target: ratio <= 2"
} | tee "$OUT/schedule_bench.txt"
