#!/usr/bin/env bash
# tavenor-cli lunar over every day of 1901-2050 (54,787 dates through standard input, one line
# of lunar date, texts, terms, festivals, stem-branch and star sign each). The reference in the
# same run is GNU date reading the same dates from a file and printing each one's weekday and
# day of the year: a per-line date tool of the system, so the ratio holds on a noisy machine.
# The peak resident memory of tavenor-cli comes from /usr/bin/time.
#
#   bench/run_lunar_bench.sh
#   RUNS=7 BUILD_DIR=build-rel bench/run_lunar_bench.sh
#
# BUILD_DIR (default build/) is configured as a Release build when it does not exist yet.
# The table is also written to bench/out/lunar_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-5}
OUT=$ROOT/bench/out

[ -x /usr/bin/time ] || { echo "run_lunar_bench: /usr/bin/time not found (Debian package time)" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build tavenor-cli
CLI=$BUILD_DIR/bin/tavenor-cli
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
build_type=${build_type:-RelWithDebInfo}
mkdir -p "$OUT"

dates=$OUT/lunar-dates.txt
# Every day from 1901-01-01 to 2050-12-31.
start=$(date -u -d 1901-01-01 +%s)
end=$(date -u -d 2050-12-31 +%s)
seq "$start" 86400 "$end" | sed 's/^/@/' | date -u -f - +%F > "$dates"
count=$(wc -l < "$dates")
[ "$count" -eq 54787 ] || { echo "run_lunar_bench: $count dates, expected 54787" >&2; exit 1; }

# "wall cpu" seconds of one run (cpu = user + system), its output to $OUT/lunar-result.txt. On
# a loaded machine the wall time waits for a core; the processor time does not.
seconds() {
    /usr/bin/time -f '%e %U %S' -o "$OUT/lunar-time.txt" "$@" > "$OUT/lunar-result.txt"
    awk '{printf "%.3f %.3f", $1, $2 + $3}' "$OUT/lunar-time.txt"
}
run_ours() { "$CLI" lunar < "$dates"; }
run_ref() { date -f "$dates" '+%F %a %j'; }
export -f run_ours run_ref
export CLI dates

ours=() ref=()
for _ in $(seq "$RUNS"); do   # alternate, so both see the same machine
    ours+=("$(seconds bash -c run_ours)")
    lines=$(wc -l < "$OUT/lunar-result.txt")
    [ "$lines" -eq "$count" ] || { echo "run_lunar_bench: lunar gave $lines lines" >&2; exit 1; }
    ref+=("$(seconds bash -c run_ref)")
done
peak_kb=$( { /usr/bin/time -f '%M' "$CLI" lunar < "$dates" > /dev/null; } 2>&1 | tail -1)
rm -f "$OUT/lunar-result.txt" "$OUT/lunar-time.txt"

column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{print $c}' | median; }
tw=$(column 1 "${ours[@]}"); tc=$(column 2 "${ours[@]}")
rw=$(column 1 "${ref[@]}"); rc=$(column 2 "${ref[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
{
    echo "tavenor-cli lunar, every day of 1901-2050 ($count dates) through stdin, median of $RUNS runs ($build_type build, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
    printf '%-22s %8s %8s\n' "" "wall_s" "cpu_s"
    printf '%-22s %8s %8s\n' "tavenor-cli lunar" "$tw" "$tc"
    printf '%-22s %8s %8s\n' "date -f (reference)" "$rw" "$rc"
    printf '%-22s %8s %8s\n' "ratio" "$(ratio "$tw" "$rw")" "$(ratio "$tc" "$rc")"
    printf 'peak memory of tavenor-cli lunar: %.1f MB; target: well under 1 s\n' "$(awk -v k="$peak_kb" 'BEGIN {print k / 1024}')"
} | tee "$OUT/lunar_bench.txt"
