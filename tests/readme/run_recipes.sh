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
# HOME is an empty scratch folder. The recipes clone the sources from the
# address README gives, which git's configuration in that HOME maps to a
# repository of the sources as they are: one commit on main, tagged as the
# release of the project's version, as FetchContent pins it.
# Usage: run_recipes.sh <source dir> <work dir>
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/blocks"
home=$work/home
mkdir -p "$home"
server=$work/server/KQ_XMLParser
bash "$(dirname "$0")/../copy_sources.sh" "$src" "$server"
version=$(sed -n 's/^project(KQ_XMLParser VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
git -C "$server" init -q -b main
git -C "$server" add -A
git -C "$server" -c user.name=recipes -c user.email=recipes@example.org commit -q -m "the sources under test"
git -C "$server" tag "v$version"
address=$(sed -n 's|^git clone \([^ ]*\) ~/src/KQ_XMLParser$|\1|p' "$src/README.md")
[ -n "$address" ] || { echo "FAIL: README.md has no recipe that clones the sources" >&2; exit 1; }
git config --file "$home/.gitconfig" "url.file://$server.insteadOf" "$address"
pinned=$(sed -n 's/^ *GIT_TAG \([^ )]*\))$/\1/p' "$src/README.md")
[ "$pinned" = "v$version" ] ||
    { echo "FAIL: README.md's FetchContent recipe pins '$pinned', the release tag of this version is v$version" >&2; exit 1; }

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
