#!/usr/bin/env bash
# Builds the benchmark in Release, runs it, prints the table of results and
# keeps the benchmark's JSON, the table and the charts (SVG, bench/report.py)
# in out/bench/. The full run takes about twelve minutes of one core. The
# build goes to $KQ_BENCH_BUILD_DIR (default: build-bench/ in the checkout).
#
# Usage: bench.sh [--charts DIR] [benchmark arguments...]
#   --charts DIR  draws the charts into DIR instead, such as docs/bench to
#                 renew the ones docs/benchmark.md shows
#   Other arguments go to the benchmark, e.g. --benchmark_filter='^(set|read)/'
#   to time only the number conversions.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BENCH_BUILD_DIR:-$root/build-bench}"
charts="$root/out/bench"
if [ "${1:-}" = --charts ]; then
    charts="$(realpath -m "${2:?--charts needs a folder}")"
    shift 2
fi
cd "$root"
bash scripts/deps.sh build bench realfiles
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKQ_XMLPARSER_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF
cmake --build "$build" --target kq_bench
mkdir -p out/bench
# The real-file rows read the XML files of this machine, as
# scripts/read_real_files.sh finds them.
if [ -z "${KQ_BENCH_XML_FILES:-}" ]; then
    bash scripts/xml_files.sh >out/bench/xml_files.list
    export KQ_BENCH_XML_FILES="$root/out/bench/xml_files.list"
fi
"$build/bench/kq_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out=out/bench/bench.json --benchmark_out_format=json "$@"
# Debian's python3, which has Debian's matplotlib.
/usr/bin/python3 bench/report.py out/bench/bench.json --charts "$charts" | tee out/bench/table.md
