#!/usr/bin/env bash
# The running-balance engine against references measured in the same run:
#   - a back-dated posting with 100,000 later batches on its account, against the bare UPDATE
#     of those rows in the sqlite3 CLI on a plain copy (target ratio <= 1.5);
#   - the full recomputation, against the same window-function UPDATE in the sqlite3 CLI
#     (target <= 1.2), and against ledger and hledger computing every account's running
#     balance from the same books written as a journal;
#   - the day-end balance lookup: time per call and its query plan.
#
#   bench/run_engine_bench.sh                       # 1,000,000 batches; ledger/hledger on 100,000
#   SIZE=100000 LEDGER_SIZE=100000 RUNS=5 bench/run_engine_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
SIZE=${SIZE:-1000000}
LEDGER_SIZE=${LEDGER_SIZE:-100000}
RUNS=${RUNS:-3}
SEED=${SEED:-1}
OUT=$ROOT/bench/out

. "$ROOT/bench/bench_lib.sh"
bench_build generate-books engine-bench
BIN=$BUILD_DIR/bin
mkdir -p "$OUT"

books_with_journal() { # size → path of books that have a plain copy and a journal
    local books=$OUT/engine-books-$1.dat
    if [ ! -f "$books.journal" ] || [ ! -f "$books.plain.db" ]; then
        rm -f "$books" "$books.plain.db" "$books.journal"
        "$BIN/generate-books" --batches "$1" --seed "$SEED" --out "$books" --plain --journal >&2
    fi
    echo "$books"
}
value_of() { awk -v k="$1" '$1 == k {print $2}'; }

# The rebuild as our full recomputation writes it, for the CLI.
REBUILD="UPDATE tFinaBatch SET CurBal = r.bal, OccurBal = coalesce(OccurBal, 0) FROM (SELECT ID, sum(CAST(round(coalesce(OccurBal, 0) * 10000) AS INTEGER)) OVER (PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING) / 10000.0 AS bal FROM tFinaBatch WHERE FinaID IN (SELECT FinaID FROM dFinaInfo)) AS r WHERE tFinaBatch.ID = r.ID AND (tFinaBatch.CurBal IS NOT r.bal OR tFinaBatch.OccurBal IS NULL);"
ZERO="UPDATE tFinaBatch SET CurBal = 0; UPDATE dFinaInfo SET CurBal = 0;"

books=$(books_with_journal "$SIZE")
prepared=$OUT/engine-$SIZE.dat
rm -f "$prepared" "$prepared.plain.db"
"$BIN/engine-bench" --prepare "$books" "$prepared"
work=$OUT/engine-work.dat
plain=$OUT/engine-work.plain.db

post_ours=() post_cli=() recalc_ours=() recalc_cli=()
for round in $(seq "$RUNS"); do
    fresh_copy "$prepared" "$work"
    result=$("$BIN/engine-bench" --backdated "$work")
    post_ours+=("$(value_of posting_seconds <<<"$result")")
    later=$(value_of later_batches <<<"$result")
    reference=$(sed -n 's/^reference_sql //p' <<<"$result")
    fresh_copy "$prepared.plain.db" "$plain"
    start=$(now); sqlite3 "$plain" "$reference"; end=$(now)
    post_cli+=("$(elapsed "$start" "$end")")

    fresh_copy "$prepared" "$work"
    "$BIN/engine-bench" --zero "$work"; sync
    recalc_ours+=("$("$BIN/engine-bench" --recalc "$work" | value_of recalc_seconds)")
    fresh_copy "$prepared.plain.db" "$plain"
    sqlite3 "$plain" "$ZERO"; sync
    start=$(now); sqlite3 "$plain" "$REBUILD"; end=$(now)
    recalc_cli+=("$(elapsed "$start" "$end")")
    echo "round $round: posting ${post_ours[-1]} s vs ${post_cli[-1]} s; recalc ${recalc_ours[-1]} s vs ${recalc_cli[-1]} s" >&2
done

# ledger and hledger: every account's running balance from the journal of the same books.
small=$(books_with_journal "$LEDGER_SIZE")
accounts=$(sqlite3 "$small.plain.db" "SELECT DISTINCT FinaID FROM tFinaBatch ORDER BY FinaID")
ours_small=() ledger_t=() hledger_t=()
for round in $(seq "$RUNS"); do
    fresh_copy "$small" "$work"
    "$BIN/engine-bench" --zero "$work"; sync
    ours_small+=("$("$BIN/engine-bench" --recalc "$work" | value_of recalc_seconds)")
    if command -v ledger >/dev/null; then
        start=$(now); ledger -f "$small.journal" --group-by account register Assets >/dev/null; end=$(now)
        ledger_t+=("$(elapsed "$start" "$end")")
    fi
    if command -v hledger >/dev/null; then
        start=$(now)
        for id in $accounts; do hledger -f "$small.journal" aregister "Assets:A$id" >/dev/null; done
        end=$(now)
        hledger_t+=("$(elapsed "$start" "$end")")
    fi
    echo "round $round ($LEDGER_SIZE): recalc ${ours_small[-1]} s, ledger ${ledger_t[-1]:-n/a} s, hledger ${hledger_t[-1]:-n/a} s" >&2
done
rm -f "$work" "$plain"

dayend=$("$BIN/engine-bench" --dayend "$prepared")

m() { printf '%s\n' "$@" | median; }
po=$(m "${post_ours[@]}"); pc=$(m "${post_cli[@]}")
ro=$(m "${recalc_ours[@]}"); rc=$(m "${recalc_cli[@]}")
os=$(m "${ours_small[@]}")
lg=$([ ${#ledger_t[@]} -gt 0 ] && m "${ledger_t[@]}" || echo 0)
hl=$([ ${#hledger_t[@]} -gt 0 ] && m "${hledger_t[@]}" || echo 0)
{
    echo "running-balance engine, $(date '+%Y-%m-%d %H:%M'), $RUNS rounds, medians in seconds"
    printf '%-44s %9s %11s %7s\n' measurement ours reference ratio
    awk -v o="$po" -v c="$pc" -v n="$later" 'BEGIN {printf "%-44s %9.3f %11.3f %7.2f\n", "back-dated posting, " n " later (sqlite3)", o, c, o / c}'
    awk -v o="$ro" -v c="$rc" -v n="$SIZE" 'BEGIN {printf "%-44s %9.3f %11.3f %7.2f\n", "RecalcAllBal, " n " batches (sqlite3)", o, c, o / c}'
    awk -v o="$os" -v c="$lg" -v n="$LEDGER_SIZE" 'BEGIN {if (c > 0) printf "%-44s %9.3f %11.3f %7.2f\n", "RecalcAllBal, " n " batches (ledger)", o, c, o / c}'
    awk -v o="$os" -v c="$hl" -v n="$LEDGER_SIZE" 'BEGIN {if (c > 0) printf "%-44s %9.3f %11.3f %7.2f\n", "RecalcAllBal, " n " batches (hledger)", o, c, o / c}'
    echo "targets: posting <= 1.5, recalc vs sqlite3 <= 1.2; ledger/hledger: faster than both"
    echo "$dayend"
} | tee "$OUT/engine_bench.txt"
