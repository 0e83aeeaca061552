#!/usr/bin/env bash
# Builds the benchmark in Release, runs it, prints the table of results and
# keeps both the benchmark's JSON and the table in out/bench/. Arguments are
# passed to the benchmark, e.g. --benchmark_filter='^(set|read)/' to time only
# the number conversions. The full run takes a few minutes of one core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKQ_XMLPARSER_BUILD_BENCH=ON \
    -DKQ_XMLPARSER_BUILD_TESTS=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF
cmake --build build-bench --target kq_bench
mkdir -p out/bench
build-bench/bench/kq_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out=out/bench/bench.json --benchmark_out_format=json "$@"
python3 bench/report.py out/bench/bench.json | tee out/bench/table.md
