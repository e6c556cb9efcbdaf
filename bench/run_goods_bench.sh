#!/usr/bin/env bash
# The goods catalogue on 100,000 goods in 2,000 types against the same statements in the sqlite3
# CLI, measured alternately in one run (see goods_bench.cpp): the goods search by initials and by
# part of a name, the stock of a level-1 subtree (first screen and footer), a stock search, and
# building the type tree.
#
#   bench/run_goods_bench.sh                    # 3 rounds
#   RUNS=5 GOODS=200000 TYPES=2000 bench/run_goods_bench.sh
#
# The catalogue is made in bench/out/ (the data file and its plain copy); the table is also
# written to bench/out/goods_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_goods_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build goods-bench
mkdir -p "$OUT/goods"
"$BUILD_DIR/bin/goods-bench" "$OUT/goods" "$RUNS" "${GOODS:-100000}" "${TYPES:-2000}" | tee "$OUT/goods_bench.txt"
rm -rf "$OUT/goods"
