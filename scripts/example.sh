#!/usr/bin/env bash
# Builds the example host and runs it on its bundled sample document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target inventory_report
./build/examples/inventory_report "$@"
