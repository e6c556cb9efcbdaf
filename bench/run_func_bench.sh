#!/usr/bin/env bash
# Throughput of tavenor-cli capitals and initials: COUNT inputs (default 1,000,000) through
# standard input, one result line each. Each figure stands next to a plain per-line tool on the
# same file in the same run (awk formatting the amount; iconv converting the names to GBK), so
# the ratio holds on a noisy machine.
#
#   bench/run_func_bench.sh
#   COUNT=200000 RUNS=5 BUILD_DIR=build-func bench/run_func_bench.sh
#
# BUILD_DIR (default build/) is configured as a Release build when it does not exist yet.
# Inputs and outputs land in bench/out/; the table is also written to bench/out/func_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
COUNT=${COUNT:-1000000}
RUNS=${RUNS:-3}
SEED=${SEED:-1}
OUT=$ROOT/bench/out

command -v python3 >/dev/null || { echo "run_func_bench: python3 not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build tavenor-cli
CLI=$BUILD_DIR/bin/tavenor-cli
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
build_type=${build_type:-RelWithDebInfo}   # the project's default when none is given
mkdir -p "$OUT"

amounts=$OUT/func-amounts-$COUNT.txt
names=$OUT/func-names-$COUNT.txt
# Amounts of every magnitude (cents to hundreds of billions, with runs of zeros), and names
# mixing GB2312 characters of both levels, letters, digits and punctuation.
python3 - "$COUNT" "$SEED" "$amounts" "$names" <<'PY'
import random, sys
count, seed, amounts_path, names_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
rnd = random.Random(seed)
def gb2312(lead_from, lead_to):
    return bytes([rnd.randint(lead_from, lead_to), rnd.randint(0xA1, 0xFE)]).decode("gb2312", "replace")
with open(amounts_path, "w") as f:
    for _ in range(count):
        digits = rnd.randint(1, 12)
        whole = rnd.randint(0, 10 ** digits - 1)
        if rnd.random() < 0.3:  # round amounts leave runs of zeros
            whole -= whole % 10 ** rnd.randint(1, digits)
        f.write("%d.%02d\n" % (whole, rnd.choice([0, 0, 5, 50, rnd.randint(0, 99)])))
ascii_pool = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_()"
with open(names_path, "w", encoding="utf-8") as f:
    for _ in range(count):
        parts = []
        for _ in range(rnd.randint(2, 10)):
            r = rnd.random()
            if r < 0.6:
                parts.append(gb2312(0xB0, 0xD6))   # level 1
            elif r < 0.7:
                parts.append(gb2312(0xD8, 0xF7))   # level 2
            elif r < 0.75:
                parts.append(rnd.choice("，。（）【】：、"))
            else:
                parts.append(rnd.choice(ascii_pool))
        f.write("".join(parts).replace("\ufffd", "") + "\n")
PY

# Seconds for one run of the command, its output to $OUT/func-result.txt.
seconds() {
    local start end
    start=$(now)
    "$@" > "$OUT/func-result.txt"
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}'
}
lines_per_second() { awk -v n="$COUNT" -v s="$1" 'BEGIN {printf "%.0f", n / s}'; }

run_capitals() { "$CLI" capitals < "$amounts"; }
ref_capitals() { awk '{printf "%.2f\n", $1}' "$amounts"; }
run_initials() { "$CLI" initials < "$names"; }
ref_initials() { iconv -f UTF-8 -t GBK "$names"; }

rows=()
for what in capitals initials; do
    ours=(); ref=()
    for _ in $(seq "$RUNS"); do   # alternate, so both see the same machine
        ours+=("$(seconds "run_$what")")
        lines=$(wc -l < "$OUT/func-result.txt")
        [ "$lines" -eq "$COUNT" ] || { echo "run_func_bench: $what gave $lines lines" >&2; exit 1; }
        ref+=("$(seconds "ref_$what")")
    done
    t=$(printf '%s\n' "${ours[@]}" | median)
    r=$(printf '%s\n' "${ref[@]}" | median)
    reference=$([ "$what" = capitals ] && echo "awk %.2f" || echo "iconv to GBK")
    rows+=("$(printf '%-9s %9s s %12s lines/s   %-13s %7s s %12s lines/s   ratio %5.2f' \
        "$what" "$t" "$(lines_per_second "$t")" "$reference" "$r" "$(lines_per_second "$r")" \
        "$(awk -v a="$t" -v b="$r" 'BEGIN {print a / b}')")")
done
rm -f "$OUT/func-result.txt"

{
    echo "tavenor-cli capitals / initials, $COUNT lines through stdin, median of $RUNS runs ($build_type build, $(nproc) cores)"
    printf '%s\n' "${rows[@]}"
} | tee "$OUT/func_bench.txt"
