#!/usr/bin/env bash
# The 定期存贷 and 私家财物 pages on 10,000 rows each and the life plan's generation against the
# same statements in the sqlite3 CLI, measured alternately in one run (see invest_bench.cpp).
#
#   bench/run_invest_bench.sh                   # 3 rounds
#   RUNS=5 ROWS=20000 bench/run_invest_bench.sh
#
# The registers are made in bench/out/ (the data file and its plain copy); the table is also
# written to bench/out/invest_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_invest_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build invest-bench
mkdir -p "$OUT/invest"
"$BUILD_DIR/bin/invest-bench" "$OUT/invest" "$RUNS" "${ROWS:-10000}" | tee "$OUT/invest_bench.txt"
rm -rf "$OUT/invest"
