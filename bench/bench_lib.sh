# Shared pieces of the benchmark scripts (sourced, not run).
#   bench_build TARGET…   configure BUILD_DIR as a Release build when it has none, build the targets
#   now                    the current time in seconds, with nanoseconds
#   elapsed A B            B − A with three decimals
#   median                 the median of the numbers on standard input
#   fresh_copy FROM TO     a copy flushed to disk, so its write-back lands in no measurement

bench_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" --target "$@" -j 2 >/dev/null
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
fresh_copy() { rm -f "$2" "$2-journal"; cp "$1" "$2"; sync; }
