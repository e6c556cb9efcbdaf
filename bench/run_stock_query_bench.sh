#!/usr/bin/env bash
# 库存变动查询 and 商品销售分析 on 100,000 goods and 1,000,000 bill lines against the same statements
# in the sqlite3 CLI, measured alternately in one run (see stock_query_bench.cpp): the movement
# of a month and of a year, of a year for one goods type, and the sales analysis of a year, each
# to its first screen with its totals.
#
#   bench/run_stock_query_bench.sh                      # 3 rounds
#   RUNS=5 GOODS=100000 LINES=1000000 bench/run_stock_query_bench.sh
#
# The shop is made in bench/out/ (the data file and its plain copy); the table is also written
# to bench/out/stock_query_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_stock_query_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build stock-query-bench
mkdir -p "$OUT/shop"
"$BUILD_DIR/bin/stock-query-bench" "$OUT/shop" "$RUNS" "${GOODS:-100000}" "${LINES:-1000000}" | tee "$OUT/stock_query_bench.txt"
rm -rf "$OUT/shop"
