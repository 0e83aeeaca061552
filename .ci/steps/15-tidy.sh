#!/usr/bin/env bash
# Runs clang-tidy 14 (by name: other versions have other checks) with the
# repository's .clang-tidy over the library sources; any finding fails the
# step. It needs only the compile database, which configuring writes, so it
# runs before anything is built.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tidy -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF >/dev/null
mapfile -t files < <(find src -type f -name '*.cpp' | sort)
status=0
output=$(clang-tidy-14 --quiet -p build-tidy "${files[@]}" 2>&1) || status=$?
grep -v -E '^[0-9]+ warnings? generated\.$' <<<"$output" || true
[ $status -eq 0 ] && echo "clang-tidy: ${#files[@]} files clean"
exit $status
