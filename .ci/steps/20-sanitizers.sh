#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer and with the library's debug checks (its asserts,
# and the child lists held to their rules as they change). Any report, leaks
# and failed asserts included, fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_XMLPARSER_SANITIZE=ON \
    -DKQ_XMLPARSER_DEBUG_CHECKS=ON -DKQ_XMLPARSER_WARNINGS_AS_ERRORS=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
