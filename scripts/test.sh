#!/usr/bin/env bash
# Builds the library and its tests and runs them with ctest. The build goes to
# $KQ_BUILD_DIR (default: build/ in the checkout); KQ_WARNINGS_AS_ERRORS=ON
# (as CI sets it) fails the build on any compiler warning. The build describes
# the pools' blocks to valgrind, which CI's valgrind step runs on this build.
# CTEST_PARALLEL_LEVEL limits how many tests run at once (default: one per
# core), CMAKE_BUILD_PARALLEL_LEVEL how many jobs each build runs, the nested
# builds of the heavy tests included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh" build tests
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DKQ_XMLPARSER_WARNINGS_AS_ERRORS="${KQ_WARNINGS_AS_ERRORS:-OFF}" -DKQ_XMLPARSER_VALGRIND=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
