#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks in a Release tree of their own (build-bench) and runs every benchmark program
# with repetitions, printing the mean, median, standard deviation and coefficient of variation of each
# case. Rates are decimal: bytes_per_second=100M/s is 10^6 * 100 bytes a second.
#
#   bench/run.sh [benchmark options]     e.g. --benchmark_filter=EncryptData
#
# ZENTRAX_BENCH_REPETITIONS  repetitions of each case (default 5)
# ZENTRAX_BENCH_CPU          pin every run to this core with taskset (default: not pinned)
# The JSON results, all repetitions included, go to build-bench/results/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build-bench"
repetitions="${ZENTRAX_BENCH_REPETITIONS:-5}"

# With the window, for its benchmarks (they run off screen: QT_QPA_PLATFORM defaults to offscreen).
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_UI=ON -DZENTRAX_BUILD_TESTS=OFF \
    -DZENTRAX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target zentrax_benchmarks

pin=()
if [ -n "${ZENTRAX_BENCH_CPU:-}" ]; then
    pin=(taskset -c "$ZENTRAX_BENCH_CPU")
fi

mkdir -p "$build/results"
for program in "$build"/bin/zentrax_*_bench; do
    name="$(basename "$program")"
    echo "== $name"
    "${pin[@]}" "$program" --benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true \
        --benchmark_out="$build/results/$name.json" --benchmark_out_format=json "$@"
done
