#!/usr/bin/env bash
# Income and expense entry on the million-batch books, against the sqlite3 CLI in the same run:
#   - a three-line expense dated now, and one back-dated a year on the busiest account, through
#     the posting logic, against the CLI running the same inserts and the same shift UPDATE on
#     a plain copy (target ratio <= 1.5);
#   - opening the business and the simple window for a new expense (lists requeried), against
#     the CLI running the same list queries.
#
#   bench/run_entry_bench.sh                  # the shared books in /work/books, else generated
#   BOOKS=bench/out/my.dat RUNS=5 bench/run_entry_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-5}
OUT=$ROOT/bench/out
BOOKS=${BOOKS:-/work/books/books-1m.dat}

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books entry-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"
if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
    BOOKS=$OUT/entry-books-1000000.dat
    [ -f "$BOOKS.plain.db" ] || "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
fi
value_of() { awk -v k="$1" '$1 == k {print $2}'; }
work=$OUT/entry-work.dat
plain=$OUT/entry-work.plain.db

declare -A ours cli later
for round in $(seq "$RUNS"); do
    for when in now year; do
        fresh_copy "$BOOKS" "$work"
        result=$("$BIN/entry-bench" --post "$work" "$when")
        ours[$when]+="$(value_of posting_seconds <<<"$result") "
        later[$when]=$(value_of later_batches <<<"$result")
        reference=$(sed -n 's/^reference_sql //p' <<<"$result")
        fresh_copy "$BOOKS.plain.db" "$plain"
        start=$(now); sqlite3 "$plain" "$reference"; end=$(now)
        cli[$when]+="$(elapsed "$start" "$end") "
        echo "round $round ($when): $(value_of posting_seconds <<<"$result") s vs $(elapsed "$start" "$end") s" >&2
    done
done
opened=$("$BIN/entry-bench" --open "$BOOKS")
lists_sql=$(sed -n 's/^reference_sql //p' <<<"$opened")
list_times=()
for round in $(seq "$RUNS"); do
    start=$(now); sqlite3 "$BOOKS.plain.db" "$lists_sql" >/dev/null; end=$(now)
    list_times+=("$(elapsed "$start" "$end")")
done
peak=$( { /usr/bin/time -f '%M' "$BIN/entry-bench" --post "$work" now >/dev/null; } 2>&1 | tail -1)
rm -f "$work" "$plain" "$work-journal" "$plain-journal"

m() { printf '%s\n' $@ | median; }
{
    echo "income and expense entry on $(basename "$BOOKS"), $(date '+%Y-%m-%d %H:%M'), $RUNS rounds, medians in seconds"
    printf '%-48s %9s %11s %7s\n' measurement ours sqlite3 ratio
    for when in now year; do
        o=$(m ${ours[$when]}); c=$(m ${cli[$when]})
        label="three-line expense dated $([ "$when" = now ] && echo now || echo "a year back"), ${later[$when]} later"
        awk -v o="$o" -v c="$c" -v l="$label" 'BEGIN {printf "%-48s %9.4f %11.4f %7.2f\n", l, o, c, o / c}'
    done
    b=$(value_of open_business_ms <<<"$opened"); s=$(value_of open_simple_ms <<<"$opened")
    lc=$(m "${list_times[@]}")
    awk -v b="$b" -v c="$lc" 'BEGIN {printf "%-48s %9.4f %11.4f %7.2f\n", "open the business window (lists requeried)", b / 1000, c, b / 1000 / c}'
    awk -v b="$s" -v c="$lc" 'BEGIN {printf "%-48s %9.4f %11.4f %7.2f\n", "open the simple window (lists requeried)", b / 1000, c, b / 1000 / c}'
    echo "peak memory of a posting run: $((peak / 1024)) MB"
    echo "targets: postings <= 1.5; the windows open in well under 0.1 s"
} | tee "$OUT/entry_bench.txt"
