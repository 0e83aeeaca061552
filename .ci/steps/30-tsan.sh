#!/usr/bin/env bash
# ThreadSanitizer build of the concurrency test only: threads that each own a
# facade must not race on anything.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_XMLPARSER_TSAN=ON \
    -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF
cmake --build build-tsan --target test_threads
TSAN_OPTIONS=halt_on_error=1 ./build-tsan/tests/test_threads
