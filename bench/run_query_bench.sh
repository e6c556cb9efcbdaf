#!/usr/bin/env bash
# The query tabs of the 查询统计 page on a million batches against the same statements in the
# sqlite3 CLI, measured alternately in one run (see query_bench.cpp): 账户变动查询 over the
# last whole year (all accounts, the bank type, the busiest account, a common text, a text that
# matches nothing), 历史交易查询 of the busiest day of that year, 指定科目查询 over that year (all
# items, one item group, one item, a text that matches nothing) and 按业务查询 over that year
# (支出, 收入, 存款).
#
#   bench/run_query_bench.sh                    # the shared books if present, 3 rounds
#   BOOKS=path/to/books.dat RUNS=5 bench/run_query_bench.sh
#   SIZE=200000 bench/run_query_bench.sh        # generate books of that size instead
#
# BOOKS (default /work/books/books-1m.dat when it exists) names a data file with its .plain.db
# beside it; both are copied into bench/out/, never written. The table is also written to
# bench/out/query_bench.txt.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-rel}
RUNS=${RUNS:-3}
OUT=$ROOT/bench/out

command -v sqlite3 >/dev/null || { echo "run_query_bench: sqlite3 CLI not found" >&2; exit 1; }
. "$ROOT/bench/bench_lib.sh"
bench_build generate-books query-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

if [ -z "${BOOKS:-}" ] && [ -z "${SIZE:-}" ] && [ -f /work/books/books-1m.dat.plain.db ]; then
    BOOKS=/work/books/books-1m.dat
fi
books=${BOOKS:-$OUT/query-books-${SIZE:-1000000}.dat}
if [ -z "${BOOKS:-}" ]; then
    rm -f "$books" "$books.plain.db"
    "$BIN/generate-books" --batches "${SIZE:-1000000}" --last-day "$(date +%F)" --out "$books" --plain >&2
fi
work=$OUT/query-work.dat
plain=$OUT/query-work.plain.db
fresh_copy "$books" "$work"
fresh_copy "$books.plain.db" "$plain"
chmod u+w "$work" "$plain"
# Both sides start with the file in the page cache.
cat "$work" "$plain" >/dev/null

"$BIN/query-bench" "$work" "$plain" "$RUNS" | tee "$OUT/query_bench.txt"
rm -f "$work" "$plain" "$work-journal"
