#!/usr/bin/env bash
# The library as other projects build it from source:
# - at top level with -DBUILD_TESTING=OFF where GoogleTest can't be found;
# - as a host's subproject (add_subdirectory), which must leave the host's
#   cache alone, set up no cpack, build no tests and still install.
# Usage: subproject.sh <source dir> <work dir> <C++ compiler>
set -euo pipefail
src=$1
work=$2
cxx=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
log=$work/log
run() {
    "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: $*" >&2; exit 1; }
}

echo "--- BUILD_TESTING=OFF without GoogleTest"
run cmake -S "$src" -B "$work/no-tests" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
run cmake --build "$work/no-tests" --target KQ_XMLParser
grep -q '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' "$work/no-tests/CMakeCache.txt" ||
    { echo "FAIL: no default build type at top level" >&2; exit 1; }

echo "--- add_subdirectory"
run cmake -S "$here/subproject" -B "$work/host" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DKQ_SOURCE_DIR="$src" -DKQ_XMLPARSER_INSTALL=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
run cmake --build "$work/host"
"$work/host/consumer"
run cmake --install "$work/host" --prefix "$work/prefix"
for f in include/KQ_XMLParser.h lib/libKQ_XMLParser.so.1 lib/cmake/KQ_XMLParser/KQ_XMLParserConfig.cmake; do
    [ -e "$work/prefix/$f" ] || { echo "FAIL: the subproject did not install $f" >&2; exit 1; }
done
echo "subproject ok"
