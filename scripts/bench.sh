#!/usr/bin/env bash
# Builds the benchmark in Release, runs it, prints the table of results and
# keeps both the benchmark's JSON and the table in out/bench/. Arguments are
# passed to the benchmark, e.g. --benchmark_filter='^(set|read)/' to time only
# the number conversions. The full run takes a few minutes of one core. The
# build goes to $KQ_BENCH_BUILD_DIR (default: build-bench/ in the checkout).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BENCH_BUILD_DIR:-$root/build-bench}"
cd "$root"
bash scripts/deps.sh build ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKQ_XMLPARSER_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF
cmake --build "$build" --target kq_bench
mkdir -p out/bench
"$build/bench/kq_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out=out/bench/bench.json --benchmark_out_format=json "$@"
python3 bench/report.py out/bench/bench.json | tee out/bench/table.md
