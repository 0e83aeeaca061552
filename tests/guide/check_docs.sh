#!/usr/bin/env bash
# Checks that every code block marked in README.md and docs/*.md with
#   <!-- example: docs/examples/NAME.cpp -->
# (the marker line directly followed by a ```cpp block) is byte for byte the
# named file, and that every file in docs/examples/ is shown somewhere.
# Usage: check_docs.sh <source dir>
set -euo pipefail
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

for doc in README.md docs/*.md; do
    [ -f "$doc" ] || continue
    # Writes each marked block to $work/<n>.block and lists "<n> <file> <line>".
    awk -v out="$work" -v doc="$doc" '
        state == 2 && /^```$/ { state = 0; close(block); next }
        state == 2 { print > block; next }
        state == 1 {
            if ($0 == "```cpp") { state = 2; next }
            printf "%s:%d: marker not followed by a ```cpp block\n", doc, NR > "/dev/stderr"; exit 1
        }
        match($0, /^<!-- example: [^ ]+ -->$/) {
            n++; file = substr($0, 15, length($0) - 18)
            name = doc "." n ".block"; gsub(/\//, "_", name); block = out "/" name
            printf "" > block
            print block, file, NR >> (out "/index")
            state = 1
        }
        END { if (state != 0) { printf "%s: unterminated example block\n", doc > "/dev/stderr"; exit 1 } }
    ' "$doc" || failed=1
done

touch "$work/index"
while read -r block file line; do
    if [ ! -f "$file" ]; then
        echo "FAIL: $file (shown at line $line) does not exist" >&2
        failed=1
    elif ! diff -u "$file" "$block" >"$work/diff"; then
        echo "FAIL: the block at line $line differs from $file:" >&2
        cat "$work/diff" >&2
        failed=1
    fi
done <"$work/index"

for file in docs/examples/*.cpp; do
    [ -f "$file" ] || continue
    grep -q " $file " "$work/index" || { echo "FAIL: $file is shown in no document" >&2; failed=1; }
done

[ $failed -eq 0 ] && echo "$(wc -l <"$work/index") example blocks match their files"
exit $failed
