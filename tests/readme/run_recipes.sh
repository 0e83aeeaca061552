#!/usr/bin/env bash
# Runs the recipes of README.md the way a new user pastes them: each block
# marked
#   <!-- recipe -->                 (the marker line directly followed by a
#                                    ```sh block) runs in a fresh shell with an
#                                    empty environment but PATH and HOME;
#   <!-- recipe-file: PATH -->      (followed by any fenced block) is written
#                                    to ~/PATH, as the text asks the reader to;
#   <!-- recipe-skip: REASON -->    (followed by a ```sh block) is not run.
# CMAKE_BUILD_PARALLEL_LEVEL is passed on, so the recipes' builds keep to it.
# Blocks run in the order of the file. Every ```sh block must carry one of
# the three markers, so that no recipe goes untested unnoticed.
#
# HOME is a scratch folder laid out as the recipes assume: the sources as
# they are (a git repository with one commit on main, for FetchContent) in
# ~/src/KQ_XMLParser and README's short host in ~/my_host/my_host.cpp.
# Usage: run_recipes.sh <source dir> <work dir>
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/blocks"
home=$work/home
checkout=$home/src/KQ_XMLParser
bash "$(dirname "$0")/../copy_sources.sh" "$src" "$checkout"
git -C "$checkout" init -q -b main
git -C "$checkout" add -A
git -C "$checkout" -c user.name=recipes -c user.email=recipes@example.org commit -q -m "the sources under test"
mkdir -p "$home/my_host"
cp "$src/docs/examples/readme_host.cpp" "$home/my_host/my_host.cpp"

# Writes each marked block to blocks/<n> and lists "<n> <kind> <line> [path]".
awk -v out="$work/blocks" '
    function fail(message) { printf "README.md:%d: %s\n", NR, message > "/dev/stderr"; bad = 1; exit 1 }
    state == 2 && /^```$/ { state = 0; close(block); next }
    state == 2 { if (kind != "skip") print > block; next }
    state == 1 {
        if (kind != "file" && $0 != "```sh") fail("a recipe marker not followed by a ```sh block")
        if (kind == "file" && $0 !~ /^```[a-z]*$/) fail("a recipe-file marker not followed by a fenced block")
        state = 2; next
    }
    /^<!-- recipe/ {
        kind = ""; path = ""
        if ($0 == "<!-- recipe -->") kind = "run"
        else if ($0 ~ /^<!-- recipe-file: [^ ]+ -->$/) { kind = "file"; path = substr($0, 19, length($0) - 22) }
        else if ($0 ~ /^<!-- recipe-skip: .+ -->$/) kind = "skip"
        else fail("an unknown recipe marker")
        n++; block = out "/" n; printf "" > block
        print n, kind, NR, path >> (out "/index")
        state = 1; next
    }
    /^```sh$/ { fail("a ```sh block without a recipe marker") }
    END { if (!bad && state != 0) { print "README.md: unterminated recipe block" > "/dev/stderr"; exit 1 } }
' "$src/README.md"

parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-}
ran=0
written=0
skipped=0
while read -r n kind line path; do
    case $kind in
        file)
            mkdir -p "$(dirname "$home/$path")"
            cp "$work/blocks/$n" "$home/$path"
            written=$((written + 1))
            ;;
        run)
            echo "--- README.md:$line"
            if ! (cd "$home" && env -i PATH="$PATH" HOME="$home" ${parallel:+CMAKE_BUILD_PARALLEL_LEVEL="$parallel"} \
                bash -euo pipefail "$work/blocks/$n") \
                >"$work/blocks/$n.log" 2>&1; then
                cat "$work/blocks/$n.log" >&2
                echo "FAIL: the recipe at README.md:$line:" >&2
                cat "$work/blocks/$n" >&2
                exit 1
            fi
            ran=$((ran + 1))
            ;;
        skip) skipped=$((skipped + 1)) ;;
    esac
done <"$work/blocks/index"
[ $ran -gt 0 ] || { echo "FAIL: README.md has no recipe" >&2; exit 1; }
echo "README recipes: $ran ran, $written files written, $skipped not run here"
