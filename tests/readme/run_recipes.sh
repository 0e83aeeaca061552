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
# repository as the project publishes it: the branch main, at the checkout's
# commit, with its history and without tags. So the recipes and README.md
# itself are those of the commit (uncommitted changes are not published, and
# not tested: the run says so). The FetchContent recipe pins a commit of main
# and names its release; that commit must be in main's history and be that
# release.
# Usage: run_recipes.sh <source dir> <work dir>
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/blocks"
home=$work/home
mkdir -p "$home"
server=$work/server/KQ_XMLParser.git
git init -q --bare -b main "$server"
git -C "$src" push -q --no-tags "$server" HEAD:refs/heads/main
commit=$(git -C "$server" rev-parse main)
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
    echo "note: the recipes run against commit $commit; the checkout's uncommitted changes are not in it"
fi
readme=$work/README.md
git -C "$server" show main:README.md >"$readme"
address=$(sed -n 's|^git clone \([^ ]*\) ~/src/KQ_XMLParser$|\1|p' "$readme")
[ -n "$address" ] || { echo "FAIL: README.md has no recipe that clones the sources" >&2; exit 1; }
git config --file "$home/.gitconfig" "url.file://$server.insteadOf" "$address"
pinned=$(sed -n 's/^ *GIT_TAG \([0-9a-f]\{40\}\))$/\1/p' "$readme")
release=$(sed -n 's/^ *# The commit of release \([0-9.]*\) on main\.$/\1/p' "$readme")
if [ -z "$pinned" ] || [ -z "$release" ]; then
    echo "FAIL: README.md's FetchContent recipe pins no commit of a named release" >&2
    exit 1
fi
git -C "$server" merge-base --is-ancestor "$pinned" main 2>/dev/null ||
    { echo "FAIL: README.md pins $pinned, which is not a commit of main" >&2; exit 1; }
grep -q "^project(KQ_XMLParser VERSION $release " <<<"$(git -C "$server" show "$pinned:CMakeLists.txt")" ||
    { echo "FAIL: the commit $pinned that README.md pins is not release $release" >&2; exit 1; }
grep -q "^## \[$release\] - " <<<"$(git -C "$server" show main:CHANGELOG.md)" ||
    { echo "FAIL: CHANGELOG.md lists no release $release" >&2; exit 1; }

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
' "$readme"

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
