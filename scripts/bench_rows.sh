#!/usr/bin/env bash
# Times the document rows of the benchmark as a host would see them: each row
# in a process of its own, so that no earlier row leaves the C library's heap
# in a state that speeds up or slows down the next one, pinned to one core,
# three repetitions a row, and the whole set run three times back to back.
# Prints each row's ratio to pugixml and to tinyxml2: the median of the
# passes (each the median of its repetitions), lowest and highest in
# brackets. Builds the benchmark as scripts/bench.sh does.
#
#   scripts/bench_rows.sh [--core N] [--passes N] [--out DIR] [ROW...]
#       ROW is <operation>/<input>, e.g. parse/records_1MB; without rows, the
#       document rows of docs/benchmark.md's first table. The JSON of every
#       run is kept in DIR (default out/bench/rows/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BENCH_BUILD_DIR:-$root/build-bench}"
core=3
passes=3
out="$root/out/bench/rows"
rows=()
while [ $# -gt 0 ]; do
    case "$1" in
        --core) core="${2:?}"; shift 2 ;;
        --passes) passes="${2:?}"; shift 2 ;;
        --out) out="$(realpath -m "${2:?}")"; shift 2 ;;
        *) rows+=("$1"); shift ;;
    esac
done
if [ ${#rows[@]} -eq 0 ]; then
    rows=(parse/records_1MB parse/records_10MB parse/records_50MB parse/wide_100000 parse/deep_98
        parse/real_files load/records_10MB small/doc_183B small/doc_1KB print/records_1MB
        print/records_10MB print/records_50MB print/wide_100000 save/records_10MB walk/records_10MB
        build/records_10MB walk_tree/records_1MB walk_tree/records_10MB walk_tree/records_50MB
        first_read/records_10MB fresh_heap/records_10MB)
fi
cd "$root"
bash scripts/deps.sh build bench realfiles
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKQ_XMLPARSER_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target kq_bench
mkdir -p "$out"
rm -f "$out"/pass*.json
if [ -z "${KQ_BENCH_XML_FILES:-}" ]; then
    bash scripts/xml_files.sh >"$out/xml_files.list"
    export KQ_BENCH_XML_FILES="$out/xml_files.list"
fi
for pass in $(seq "$passes"); do
    for row in "${rows[@]}"; do
        # A fresh process is one read each: its row has no repetitions.
        repetitions=3
        case "$row" in first_read/* | fresh_heap/*) repetitions=1 ;; esac
        taskset -c "$core" "$build/bench/kq_bench" --benchmark_filter="^$row/" \
            --benchmark_repetitions=$repetitions --benchmark_out="$out/pass${pass}_${row//\//_}.json" \
            --benchmark_out_format=json >/dev/null
    done
done
/usr/bin/python3 bench/row_ratios.py "$out"
