#!/usr/bin/env bash
# Builds the example host and runs it on its bundled sample document, or on
# the arguments given, from the current folder (where its report is saved).
# The build goes to $KQ_BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh" build
# A new build folder gets no tests, which need more than the build packages; a
# folder that scripts/test.sh made keeps its tests.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DBUILD_TESTING=OFF)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build "$build" --target inventory_report >/dev/null
"$build/examples/inventory_report" "$@"
