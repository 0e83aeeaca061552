#!/usr/bin/env bash
# Adds to the Debian symbols file every symbol the built library exports that
# the file does not list yet, with the version that first has it; the lines
# stay in byte order of their names. Run it when a release adds facade
# members, then run the ABI step's --update (.ci/steps/60-abi.sh).
# Usage: update_symbols.sh <library> <version>
set -euo pipefail
cd "$(dirname "$0")/.."
library=$1
version=$2
file=debian/libkq-xmlparser1.symbols

header=$(grep -v '^ ' "$file")
listed=$(grep '^ ' "$file")
exported=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort -u)
added=$(comm -13 <(sed -E 's/^ ([^@]*)@.*/\1/' <<<"$listed" | LC_ALL=C sort) <(LC_ALL=C sort <<<"$exported") |
    sed "s/^\(.*\)$/ \1@Base $version/")
{
    printf '%s\n' "$header"
    printf '%s\n%s\n' "$listed" "$added" | grep -v '^$' | LC_ALL=C sort
} >"$file.new"
mv "$file.new" "$file"
echo "$(grep -c . <<<"$added" || true) symbols added at $version to $file"
