#!/usr/bin/env bash
# Opening the books (with the compaction at start) against the sqlite3 CLI's VACUUM INTO on
# the same books, measured alternately in one run so the ratio holds on a noisy machine.
#
#   bench/run_open_bench.sh                 # sizes 100000 and 1000000, 3 rounds each
#   SIZES=100000 RUNS=5 bench/run_open_bench.sh
#
# BUILD_DIR (default build/) is configured as a Release build when it does not exist yet.
# Files land in bench/out/; the table is also written to bench/out/open_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
SIZES=${SIZES:-"100000 1000000"}
RUNS=${RUNS:-3}
SEED=${SEED:-1}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_open_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books open-bench
BIN=$BUILD_DIR/bin
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
mkdir -p "$OUT"


rows=()
for size in $SIZES; do
    books=$OUT/books-$size.dat
    rm -f "$books" "$books.plain.db"
    "$BIN/generate-books" --batches "$size" --seed "$SEED" --out "$books" --plain >&2
    file_mb=$(awk -v b="$(stat -c %s "$books")" 'BEGIN {printf "%.1f", b / 1048576}')

    work=$OUT/work-$size.dat
    plain=$OUT/work-$size.plain.db
    vacuumed=$OUT/work-$size.vacuumed.db
    ours=() cli=() peaks=()
    for round in $(seq "$RUNS"); do
        # (a) our open: compaction into a working file, renamed over the copy
        fresh_copy "$books" "$work"
        result=$("$BIN/open-bench" "$work")
        ours+=("$(awk '$1 == "open_seconds" {print $2}' <<<"$result")")
        peaks+=("$(awk '$1 == "peak_rss_mb" {print $2}' <<<"$result")")
        rm -f "$work"

        # (b) the same compaction by the sqlite3 CLI on the plain copy
        fresh_copy "$books.plain.db" "$plain"
        rm -f "$vacuumed"
        start=$(now)
        sqlite3 "$plain" "VACUUM INTO '$vacuumed'"
        end=$(now)
        cli+=("$(elapsed "$start" "$end")")
        rm -f "$plain" "$vacuumed"
        sync
        echo "size $size round $round: ours ${ours[-1]} s (peak ${peaks[-1]} MB), sqlite3 ${cli[-1]} s" >&2
    done
    ours_s=$(printf '%s\n' "${ours[@]}" | median)
    cli_s=$(printf '%s\n' "${cli[@]}" | median)
    peak=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
    rows+=("$(awk -v n="$size" -v mb="$file_mb" -v o="$ours_s" -v c="$cli_s" -v p="$peak" \
        'BEGIN {printf "%-9s %8s %9.3f %11.3f %10.2f %9s", n, mb, o, c, o / c, p}')")
done

{
    echo "open with compaction vs sqlite3 VACUUM INTO, $(date '+%Y-%m-%d %H:%M'), $RUNS rounds,"
    echo "sqlite $(sqlite3 --version | cut -d' ' -f1), $(nproc) cores, $build_type build"
    printf '%-9s %8s %9s %11s %10s %9s\n' batches file_MB ours_s sqlite3_s ratio peak_MB
    printf '%s\n' "${rows[@]}"
    echo "targets: ratio <= 1.3; peak < 150 MB at 1000000 batches"
} | tee "$OUT/open_bench.txt"
