#!/usr/bin/env bash
# The point-of-sale till against the same statements in the sqlite3 CLI, measured alternately in
# one run (see pos_bench.cpp): 1,000 scans on 100,000 goods, and the checkout of a 30-line sale on
# the million-batch books.
#
#   bench/run_pos_bench.sh                     # 3 rounds
#   RUNS=5 GOODS=100000 BATCHES=1000000 bench/run_pos_bench.sh
#
# The books are made in bench/out/pos/ (the data file and its plain copy); the table is also
# written to bench/out/pos_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_pos_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build pos-bench
mkdir -p "$OUT/pos"
"$BUILD_DIR/bin/pos-bench" "$OUT/pos" "$RUNS" "${GOODS:-100000}" "${BATCHES:-1000000}" | tee "$OUT/pos_bench.txt"
rm -rf "$OUT/pos"
