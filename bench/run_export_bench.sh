#!/usr/bin/env bash
# Export of journal rows through the grid export (tavenor-cli query --out) against the sqlite3
# CLI writing the same query as CSV to a file, alternately in one run. The export flushes its
# file to disk before it renames it over the target, so the reference flushes its file too
# (coreutils `sync FILE`): both sides measure a file that is safely on disk. Also the .xls and .xlsx
# times and the peak memory of each export at two sizes, to show that memory stays flat.
#
#   bench/run_export_bench.sh                       # books from /work/books or bench/out
#   ROWS="100000 1000000" RUNS=5 bench/run_export_bench.sh
#
# BOOKS names a data file of a million batches with its plain copy BOOKS.plain.db beside it;
# without it the shared books are used when present, else books are generated in bench/out/.
# BUILD_DIR (default build-rel/) is configured as a Release build when it does not exist yet.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
ROWS=${ROWS:-"100000 300000"}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_export_bench: sqlite3 CLI not found" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "run_export_bench: /usr/bin/time not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build tavenor-cli generate-books
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ -z "${BOOKS:-}" ]; then
    if [ -f /work/books/books-1m.dat ]; then
        BOOKS=/work/books/books-1m.dat
    else
        BOOKS=$OUT/books-1000000.dat
        [ -f "$BOOKS" ] || "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
    fi
fi
# Never write to shared books: both sides read copies.
fresh_copy "$BOOKS" "$OUT/export-books.dat"
fresh_copy "$BOOKS.plain.db" "$OUT/export-books.plain.db"

# The journal's rows with the account name, newest first, as the journal grid orders them.
query() {
    echo "SELECT a.BusiDate, a.BatchName, a.FinaItemType, a.OccurBal, a.CurBal, b.FinaName, a.MyMemo \
FROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID \
ORDER BY a.BusiDate DESC, a.ID DESC LIMIT $1"
}

# Runs a command under /usr/bin/time; prints "seconds peak_kb".
measure() {
    /usr/bin/time -f "%e %M" -o "$OUT/export-time.txt" "$@" >/dev/null
    cat "$OUT/export-time.txt"
}

lines=()
for rows in $ROWS; do
    sql=$(query "$rows")
    ours=() ref=() xls=() xlsx=() peak_csv=0 peak_xls=0 peak_xlsx=0 peak_ref=0
    for round in $(seq "$RUNS"); do
        rm -f "$OUT"/export-out.*
        read -r t m < <(measure "$BIN/tavenor-cli" --data "$OUT/export-books.dat" query "$sql" --out "$OUT/export-out.csv")
        ours+=("$t"); peak_csv=$(( m > peak_csv ? m : peak_csv ))
        read -r t m < <(measure sh -c "sqlite3 -csv -header '$OUT/export-books.plain.db' \"$sql\" > '$OUT/export-out.ref.csv' && sync '$OUT/export-out.ref.csv'")
        ref+=("$t"); peak_ref=$(( m > peak_ref ? m : peak_ref ))
        read -r t m < <(measure "$BIN/tavenor-cli" --data "$OUT/export-books.dat" query "$sql" --out "$OUT/export-out.xls")
        xls+=("$t"); peak_xls=$(( m > peak_xls ? m : peak_xls ))
        read -r t m < <(measure "$BIN/tavenor-cli" --data "$OUT/export-books.dat" query "$sql" --out "$OUT/export-out.xlsx")
        xlsx+=("$t"); peak_xlsx=$(( m > peak_xlsx ? m : peak_xlsx ))
    done
    o=$(printf '%s\n' "${ours[@]}" | median)
    r=$(printf '%s\n' "${ref[@]}" | median)
    x=$(printf '%s\n' "${xls[@]}" | median)
    xx=$(printf '%s\n' "${xlsx[@]}" | median)
    lines+=("$(printf '%9s  %7.2f  %7.2f  %5.2f  %7.2f  %7.2f   %6d  %6d  %6d  %6d' "$rows" "$o" "$r" \
        "$(awk -v a="$o" -v b="$r" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" "$x" "$xx" \
        $((peak_csv / 1024)) $((peak_ref / 1024)) $((peak_xls / 1024)) $((peak_xlsx / 1024)))")
done
rm -f "$OUT"/export-out.* "$OUT/export-time.txt" "$OUT/export-books.dat" "$OUT/export-books.plain.db"

{
    echo "export of journal rows (medians of $RUNS rounds, seconds; peak memory in MB)"
    echo "     rows   ours.csv  sqlite3  ratio   ours.xls ours.xlsx  mb.csv  mb.ref  mb.xls mb.xlsx"
    printf '%s\n' "${lines[@]}"
} | tee "$OUT/export_bench.txt"
