#!/usr/bin/env bash
# The spreadsheet import of income and expense records on the million-batch books, in one run:
# - posting: ROWS records from the work table through the import's posting, against the sqlite3
#   CLI running the same inserts plus one windowed UPDATE of the running balances per touched
#   account on the plain copy (target ratio <= 2);
# - preview: the same rows as a CSV file read into the work table, against the CLI's `.import`
#   of the file into a table (target ratio <= 2); and the .xlsx and .xls (65,535 rows, one
#   sheet's worth) read into the work table, with the peak memory of each.
#
#   bench/run_import_bench.sh                     # the shared books, 100,000 rows, 3 rounds
#   BOOKS=bench/out/books.dat ROWS=20000 RUNS=1 bench/run_import_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
BOOKS=${BOOKS:-/work/books/books-1m.dat}
ROWS=${ROWS:-100000}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_import_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books import-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
    BOOKS=$OUT/books-1000000.dat
    if [ ! -f "$BOOKS.plain.db" ]; then
        rm -f "$BOOKS" "$BOOKS.plain.db"
        "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
    fi
fi
value_of() { awk -v k="$1" '$1 == k {print $2}'; }

files=$OUT/import-files
mkdir -p "$files"
"$BIN/import-bench" prepare "$BOOKS" "$ROWS" "$files" >&2
work=$OUT/import-work.dat
plain=$OUT/import-work.plain.db

post=() post_ref=() csv=() csv_ref=() xlsx=() xls=() peak_post=0 peak_csv=0 peak_xlsx=0 peak_xls=0
peak() { local kb; kb=$(value_of peak_kb <<<"$1"); [ "$kb" -gt "$2" ] && echo "$kb" || echo "$2"; }
for round in $(seq "$RUNS"); do
    fresh_copy "$BOOKS" "$work"
    r=$("$BIN/import-bench" post "$work" "$files/import.csv")
    post+=("$(value_of post_seconds <<<"$r")"); peak_post=$(peak "$r" "$peak_post")
    holds=$(value_of balances_hold <<<"$r"); accounts=$(value_of accounts <<<"$r")
    fresh_copy "$BOOKS.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" <"$files/reference.sql"; end=$(now)
    post_ref+=("$(elapsed "$start" "$end")")

    fresh_copy "$BOOKS" "$work"
    r=$("$BIN/import-bench" load "$work" "$files/import.csv")
    csv+=("$(value_of load_seconds <<<"$r")"); peak_csv=$(peak "$r" "$peak_csv")
    fresh_copy "$BOOKS.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" ".import --csv $files/import.csv tmpImportTable"; end=$(now)
    csv_ref+=("$(elapsed "$start" "$end")")

    fresh_copy "$BOOKS" "$work"
    r=$("$BIN/import-bench" load "$work" "$files/import.xlsx")
    xlsx+=("$(value_of load_seconds <<<"$r")"); peak_xlsx=$(peak "$r" "$peak_xlsx")
    fresh_copy "$BOOKS" "$work"
    r=$("$BIN/import-bench" load "$work" "$files/import.xls")
    xls+=("$(value_of load_seconds <<<"$r")"); xls_rows=$(value_of rows <<<"$r"); peak_xls=$(peak "$r" "$peak_xls")
    echo "round $round: post ${post[-1]} s / sqlite3 ${post_ref[-1]} s (balances hold: $holds); csv ${csv[-1]} s / .import ${csv_ref[-1]} s; xlsx ${xlsx[-1]} s; xls ${xls[-1]} s" >&2
done
rm -f "$work" "$plain"

m() { printf '%s\n' "$@" | median; }
{
    echo "spreadsheet import, $(date '+%Y-%m-%d %H:%M'), $(basename "$BOOKS"), $RUNS rounds, medians in seconds"
    printf '%-58s %9s %11s %7s %8s\n' measurement ours reference ratio "peak MB"
    awk -v o="$(m "${post[@]}")" -v c="$(m "${post_ref[@]}")" -v n="$ROWS" -v a="$accounts" -v p="$peak_post" \
        'BEGIN {printf "%-58s %9.3f %11.3f %7.2f %8d\n", "post " n " records on " a " accounts (sqlite3: inserts + UPDATEs)", o, c, o / c, p / 1024}'
    awk -v o="$(m "${csv[@]}")" -v c="$(m "${csv_ref[@]}")" -v n="$ROWS" -v p="$peak_csv" \
        'BEGIN {printf "%-58s %9.3f %11.3f %7.2f %8d\n", "CSV of " n " rows into the preview (sqlite3: .import)", o, c, o / c, p / 1024}'
    awk -v o="$(m "${xlsx[@]}")" -v n="$ROWS" -v p="$peak_xlsx" \
        'BEGIN {printf "%-58s %9.3f %11s %7s %8d\n", ".xlsx of " n " rows into the preview", o, "-", "-", p / 1024}'
    awk -v o="$(m "${xls[@]}")" -v n="$xls_rows" -v p="$peak_xls" \
        'BEGIN {printf "%-58s %9.3f %11s %7s %8d\n", ".xls of " n " rows into the preview", o, "-", "-", p / 1024}'
    echo "target: ratios <= 2"
} | tee "$OUT/import_bench.txt"
