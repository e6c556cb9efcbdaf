#!/usr/bin/env bash
# The automatic backup of the books against the sqlite3 CLI's ".backup" of their plain copy,
# measured alternately in one run; with the longest stall of the program's event loop during
# the copy, the time of the full integrity check after the start, and the start itself.
#
#   bench/run_backup_bench.sh                      # the shared million-batch books, 3 rounds
#   BOOKS=bench/out/books-100000.dat RUNS=5 bench/run_backup_bench.sh
#
# BOOKS needs its plain copy BOOKS.plain.db beside it; without BOOKS the shared books in
# /work/books are used when present, else a million batches are generated into bench/out/.
# BUILD_DIR (default build/) is configured as a Release build when it does not exist yet.
# The table is also written to bench/out/backup_bench.txt. BOOKS itself is never written.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_backup_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books backup-bench startup-bench
BIN=$BUILD_DIR/bin
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
mkdir -p "$OUT"

if [ -z "${BOOKS:-}" ]; then
    if [ -f /work/books/books-1m.dat ] && [ -f /work/books/books-1m.dat.plain.db ]; then
        BOOKS=/work/books/books-1m.dat
    else
        BOOKS=$OUT/books-1000000.dat
        if [ ! -f "$BOOKS" ] || [ ! -f "$BOOKS.plain.db" ]; then
            rm -f "$BOOKS" "$BOOKS.plain.db"
            "$BIN/generate-books" --batches 1000000 --seed 1 --out "$BOOKS" --plain >&2
        fi
    fi
fi
[ -f "$BOOKS.plain.db" ] || { echo "run_backup_bench: $BOOKS.plain.db is missing" >&2; exit 1; }
batches=$(sqlite3 "$BOOKS.plain.db" "SELECT count(*) FROM tFinaBatch")
file_mb=$(awk -v b="$(stat -c %s "$BOOKS")" 'BEGIN {printf "%.1f", b / 1048576}')

plain=$OUT/backup-work.plain.db
copy=$OUT/backup-work.copy.db
ours=() cli=() stalls=() checks=() check_stalls=() peaks=() postings=() busy_checks=()
for round in $(seq "$RUNS"); do
    # (a) ours: the full check, then the automatic backup, on worker threads of the program
    result=$("$BIN/backup-bench" "$BOOKS" 1)
    ours+=("$(awk '$1 == "backup_seconds" {print $2}' <<<"$result")")
    stalls+=("$(awk '$1 == "backup_stall_ms" {print $2}' <<<"$result")")
    checks+=("$(awk '$1 == "check_seconds" {print $2}' <<<"$result")")
    check_stalls+=("$(awk '$1 == "check_stall_ms" {print $2}' <<<"$result")")
    peaks+=("$(awk '$1 == "peak_rss_mb" {print $2}' <<<"$result")")
    postings+=("$(awk '$1 == "posting_during_check_ms" {print $2}' <<<"$result")")
    busy_checks+=("$(awk '$1 == "check_with_postings_seconds" {print $2}' <<<"$result")")

    # (b) the sqlite3 CLI's online backup of the plain copy
    fresh_copy "$BOOKS.plain.db" "$plain"
    rm -f "$copy"
    start=$(now)
    sqlite3 "$plain" ".backup '$copy'"
    end=$(now)
    cli+=("$(elapsed "$start" "$end")")
    rm -f "$plain" "$copy"
    sync
    echo "round $round: ours ${ours[-1]} s (stall ${stalls[-1]} ms), sqlite3 ${cli[-1]} s;" \
         "check ${checks[-1]} s (stall ${check_stalls[-1]} ms)" >&2
done

# The start to the login face, for the figures of the check.
start_line=$("$BIN/startup-bench" "$BOOKS" "$RUNS" | tail -1)

ours_s=$(printf '%s\n' "${ours[@]}" | median)
cli_s=$(printf '%s\n' "${cli[@]}" | median)
check_s=$(printf '%s\n' "${checks[@]}" | median)
stall=$(printf '%s\n' "${stalls[@]}" | sort -g | tail -1)
check_stall=$(printf '%s\n' "${check_stalls[@]}" | sort -g | tail -1)
peak=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
posting=$(printf '%s\n' "${postings[@]}" | sort -g | tail -1)
busy_check=$(printf '%s\n' "${busy_checks[@]}" | median)
{
    echo "automatic backup vs sqlite3 .backup, $(date '+%Y-%m-%d %H:%M'), $RUNS rounds,"
    echo "sqlite $(sqlite3 --version | cut -d' ' -f1), $(nproc) cores, $build_type build"
    printf '%-9s %8s %9s %11s %7s %14s %9s\n' batches file_MB ours_s sqlite3_s ratio max_stall_ms peak_MB
    awk -v n="$batches" -v mb="$file_mb" -v o="$ours_s" -v c="$cli_s" -v s="$stall" -v p="$peak" \
        'BEGIN {printf "%-9s %8s %9.3f %11.3f %7.2f %14s %9s\n", n, mb, o, c, o / c, s, p}'
    echo "integrity check after the start: $check_s s (longest stall of the event loop $check_stall ms);"
    echo "five postings 300 ms apart while the check reads: the longest $posting ms; the check passed after $busy_check s"
    echo "start, $start_line"
    echo "targets: ratio <= 1.3; longest stall < 100 ms"
} | tee "$OUT/backup_bench.txt"
