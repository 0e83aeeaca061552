#!/usr/bin/env bash
# Builds the example host and runs it on its bundled sample document, or on
# the arguments given, from the current folder (where its report is saved).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target inventory_report
"$root/build/examples/inventory_report" "$@"
