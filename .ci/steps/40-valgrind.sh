#!/usr/bin/env bash
# Every GoogleTest executable of the normal build ($KQ_BUILD_DIR, default
# build/, made by scripts/test.sh) under valgrind's memcheck, without the slow
# Heavy tests (the filter of tests/CMakeLists.txt). The pools of that build
# describe their blocks to memcheck, so a use of a released element or list
# block is reported as for the heap.
# Any memory error, definite/indirect leak or file descriptor left open at
# exit fails the run. Valgrind lists the descriptors still open with where
# they were opened; those the process inherited (the log, CI's own) don't
# count.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${KQ_BUILD_DIR:-build}"
[ -d "$build/tests" ] || { echo "$build/ is missing: run scripts/test.sh first" >&2; exit 1; }
# Without KQ_XMLPARSER_VALGRIND the pools' blocks are invisible to memcheck.
if ! grep -q '^KQ_XMLPARSER_VALGRIND:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "$build/ was configured without KQ_XMLPARSER_VALGRIND (scripts/test.sh turns it on)" >&2
    exit 1
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# True when the log lists a descriptor that was not inherited: valgrind
# follows each "Open file descriptor N" line with where it was opened, or
# with "<inherited from parent>".
opened_and_left_open() {
    awk '/Open file descriptor [0-9]+/ { open = 1; next }
         open { open = 0; if ($0 !~ /<inherited from parent>/) found = 1 }
         END { exit found ? 0 : 1 }' "$1"
}
export -f opened_and_left_open

run_one() {
    local exe="$1" logs="$2" name
    name="$(basename "$exe")"
    # nouserintercepts keeps an operator new that a test defines for itself
    # (tests that simulate running out of memory need theirs to be called).
    if valgrind --soname-synonyms=somalloc=nouserintercepts --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --show-leak-kinds=definite,indirect --track-fds=yes --quiet \
        "$exe" --gtest_filter='-Heavy*:*.Heavy*' --gtest_brief=1 >"$logs/$name.log" 2>&1 &&
        ! opened_and_left_open "$logs/$name.log"; then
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
printf '%s\n' "${executables[@]}" | xargs -P "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
