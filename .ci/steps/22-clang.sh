#!/usr/bin/env bash
# The whole test suite again, built with clang with warnings as errors (the
# "clang" preset), so that code only one of the two compilers warns about
# fails CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset clang -B build-clang >/dev/null
cmake --build build-clang
ctest --test-dir build-clang --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
