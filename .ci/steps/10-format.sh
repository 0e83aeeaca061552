#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format 14
# makes of it with the repository's .clang-format. Another major version
# formats some constructs differently, so version 14 is called by name.
set -euo pipefail
cd "$(dirname "$0")/../.."
dirs=()
for d in include src tests examples bench fuzz docs cmake; do
    [ -d "$d" ] && dirs+=("$d")
done
mapfile -t files < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort)
[ ${#files[@]} -eq 0 ] && exit 0
clang-format-14 --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files clean"
