#!/usr/bin/env bash
# README's test command: the library, the example host and every test, built
# in build/ with warnings as errors and run with ctest. The checks before it
# need no build, so a formatting slip or a tidy finding fails CI first.
set -euo pipefail
cd "$(dirname "$0")/../.."
KQ_WARNINGS_AS_ERRORS=ON bash scripts/test.sh
