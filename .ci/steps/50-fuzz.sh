#!/usr/bin/env bash
# Builds every fuzz/fuzz_<name>.cpp with clang and libFuzzer and runs each for a
# bounded time on a scratch copy of fuzz/corpus/<name>/ (the committed corpus
# stays as it is). Any crash, sanitizer report, leak, timeout or out-of-memory
# fails the run; the reproducer is left in the printed artifact directory.
set -euo pipefail
cd "$(dirname "$0")/../.."
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKQ_XMLPARSER_BUILD_FUZZERS=ON -DKQ_XMLPARSER_BUILD_TESTS=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF
cmake --build build-fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="build-fuzz/artifacts"
mkdir -p "$artifacts"

for source in fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    mkdir -p "$work/$name"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -R "fuzz/corpus/$name/." "$work/$name/"
    fi
    echo "--- $name for ${FUZZ_SECONDS}s"
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "build-fuzz/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/$name"
done
