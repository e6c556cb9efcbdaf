#!/usr/bin/env bash
# A securities trade against the sqlite3 CLI, measured in the same run: a three-line purchase
# back-dated YEARS on the busiest account saved through the posting logic (holdings, lines, the
# batch, the account and the shift of every later batch, one transaction) and then deleted
# through the journal's router, against the CLI running the same statements on a plain copy
# (target ratio <= 1.5 for each).
#
#   bench/run_trade_bench.sh                   # the shared million-batch books, 1 year back
#   BOOKS=bench/out/books.dat YEARS=3 RUNS=5 BUILD_DIR=build bench/run_trade_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
BOOKS=${BOOKS:-/work/books/books-1m.dat}
YEARS=${YEARS:-1}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_trade_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books trade-bench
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

work=$OUT/trade-work.dat
plain=$OUT/trade-work.plain.db
peak=0
m() { printf '%s\n' "$@" | median; }
save=() del=() cli_save=() cli_del=()
for round in $(seq "$RUNS"); do
    fresh_copy "$BOOKS" "$work"
    result=$("$BIN/trade-bench" "$work" "$YEARS")
    save+=("$(value_of save_seconds <<<"$result")")
    del+=("$(value_of delete_seconds <<<"$result")")
    later=$(value_of later_batches <<<"$result")
    holds=$(value_of balances_hold <<<"$result")
    kb=$(value_of peak_kb <<<"$result"); [ "$kb" -gt "$peak" ] && peak=$kb
    ref_save=$(sed -n 's/^reference_save //p' <<<"$result")
    ref_del=$(sed -n 's/^reference_delete //p' <<<"$result")
    fresh_copy "$BOOKS.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" "$ref_save"; end=$(now)
    cli_save+=("$(elapsed "$start" "$end")")
    start=$(now); sqlite3 "$plain" "$ref_del"; end=$(now)
    cli_del+=("$(elapsed "$start" "$end")")
    echo "round $round: save ours ${save[-1]} s, sqlite3 ${cli_save[-1]} s; delete ours ${del[-1]} s," \
         "sqlite3 ${cli_del[-1]} s (later batches $later, balances hold: $holds)" >&2
done
rm -f "$work" "$plain"

row() { awk -v o="$2" -v c="$3" -v what="$1" 'BEGIN {printf "%-52s %9.3f %11.3f %7.2f\n", what, o, c, o / c}'; }
{
    echo "securities trade, $(date '+%Y-%m-%d %H:%M'), $(basename "$BOOKS"), $RUNS rounds, medians in seconds"
    printf '%-52s %9s %11s %7s\n' measurement ours reference ratio
    row "save 3-line purchase $YEARS years back, $later later" "$(m "${save[@]}")" "$(m "${cli_save[@]}")"
    row "delete it" "$(m "${del[@]}")" "$(m "${cli_del[@]}")"
    echo "peak memory of the trading process: $((peak / 1024)) MB"
    echo "target: ratio <= 1.5"
} | tee "$OUT/trade_bench.txt"
