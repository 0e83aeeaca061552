#!/usr/bin/env bash
# README's test command: the library, the example host and every test, built
# in build/ with warnings as errors and run with ctest. The checks before it
# need no build, so a formatting slip or a tidy finding fails CI first.
# The tests run with a temporary folder of their own, which must be as empty
# afterwards as it was before: every test removes what it makes.
set -euo pipefail
cd "$(dirname "$0")/../.."
temp="$(mktemp -d)"
# Open to every user as /tmp is: some tests drop to an unprivileged user.
chmod 1777 "$temp"
trap 'rm -rf "$temp"' EXIT
# GoogleTest prefers TEST_TMPDIR to TMPDIR.
env -u TEST_TMPDIR TMPDIR="$temp" KQ_WARNINGS_AS_ERRORS=ON bash scripts/test.sh
left="$(find "$temp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)"
if [ -n "$left" ]; then
    echo "the tests left these in the temporary folder:" >&2
    echo "$left" >&2
    exit 1
fi
