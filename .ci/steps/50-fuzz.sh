#!/usr/bin/env bash
# Short runs of every fuzz target (scripts/fuzz.sh run), FUZZ_SECONDS each, on
# a scratch copy of its committed corpus. Any crash, sanitizer report, leak,
# timeout or out-of-memory fails the step; the input that caused it is left in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/fuzz.sh run --seconds "${FUZZ_SECONDS:-60}"
