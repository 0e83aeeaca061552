#!/usr/bin/env bash
# Every GoogleTest executable of the normal build ($KQ_BUILD_DIR, default
# build/, made by scripts/test.sh) under valgrind's memcheck, without the slow
# Heavy tests. The pools of that build describe their blocks to memcheck, so a
# use of a released element or list block is reported as for the heap.
# Any memory error or definite/indirect leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${KQ_BUILD_DIR:-build}"
[ -d "$build/tests" ] || { echo "$build/ is missing: run scripts/test.sh first" >&2; exit 1; }
# Without valgrind's headers the pools' blocks are invisible to memcheck.
if ! grep -q '^KQ_XMLPARSER_HAVE_VALGRIND:INTERNAL=1$' "$build/CMakeCache.txt"; then
    echo "$build/ was configured without valgrind/memcheck.h (scripts/deps.sh tests installs it)" >&2
    exit 1
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

run_one() {
    local exe="$1" logs="$2" name
    name="$(basename "$exe")"
    # nouserintercepts keeps an operator new that a test defines for itself
    # (tests that simulate running out of memory need theirs to be called).
    if valgrind --soname-synonyms=somalloc=nouserintercepts --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --show-leak-kinds=definite,indirect --track-fds=no --quiet \
        "$exe" --gtest_filter='-*Heavy*' --gtest_brief=1 >"$logs/$name.log" 2>&1; then
        echo "ok      $name"
    else
        echo "FAILED  $name"
        cat "$logs/$name.log"
        return 1
    fi
}
export -f run_one

mapfile -t executables < <(find "$build/tests" -maxdepth 1 -type f -executable \( -name 'test_*' -o -name 'internal_*' \) | sort)
[ ${#executables[@]} -gt 0 ] || { echo "no test executables in $build/tests" >&2; exit 1; }
printf '%s\n' "${executables[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
