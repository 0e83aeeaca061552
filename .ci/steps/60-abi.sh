#!/usr/bin/env bash
# Compares the binary interface of the freshly built library with the
# baseline in abi/, the interface of the last release, and fails on any change
# or removal: hosts call element operations by their vtable slot and the
# facade by its exported symbols. Additions (new facade members) pass; they
# are what a minor version may bring.
#
# Usage: 60-abi.sh [library]            check (default $KQ_BUILD_DIR/libKQ_XMLParser.so.1,
#                                       $KQ_BUILD_DIR being build/ unless set)
#        60-abi.sh --update [library]   rewrite the baseline: when a release is made,
#                                       from the released library
#
# The library must be built with debug info (RelWithDebInfo, as scripts/test.sh builds it).
# Types not defined in the public header are dropped, so the internal classes
# behind the facade's document pointer can change freely.
set -euo pipefail
cd "$(dirname "$0")/../.."

update=0
if [ "${1:-}" = --update ]; then
    update=1
    shift
fi
library=${1:-${KQ_BUILD_DIR:-build}/libKQ_XMLParser.so.1}
baseline=abi/KQ_XMLParser.abi

# grep reads a captured copy: with pipefail, grep -q quitting early would fail
# readelf with SIGPIPE.
sections=$(readelf -S "$library")
if ! grep -q '\.debug_info' <<<"$sections"; then
    echo "$library has no debug info; build it as RelWithDebInfo" >&2
    exit 1
fi

dump() {
    abidw --headers-dir "$PWD/include" --drop-private-types --no-corpus-path --no-comp-dir-path "$library"
}

if [ $update -eq 1 ]; then
    dump >"$baseline"
    echo "wrote $baseline"
    exit 0
fi

current=$(mktemp)
trap 'rm -f "$current"' EXIT
dump >"$current"
status=0
abidiff --no-added-syms "$baseline" "$current" || status=$?
if [ $status -eq 0 ]; then
    echo "ABI of $baseline kept (additions, if any, are not shown)"
else
    # abidiff's exit code is a bit mask: 4 a change, 8 an incompatible change,
    # 1 and 2 an error of the tool or of its use.
    echo "ABI of $library differs from $baseline (abidiff exit code $status)" >&2
    exit 1
fi
