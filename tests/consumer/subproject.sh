#!/usr/bin/env bash
# The library as other projects build it from source:
# - at top level with -DBUILD_TESTING=OFF where GoogleTest can't be found;
# - as a host's subproject (add_subdirectory), which must leave the host's
#   cache alone, build no tests, and with KQ_XMLPARSER_INSTALL on install
#   itself with the host, whose installed program then runs from the prefix;
# - as a subproject of a host that sets BUILD_SHARED_LIBS=OFF: a static
#   archive linked into the host's program, in which the library's own
#   symbols of default visibility are the ones the shared library exports;
#   with KQ_XMLPARSER_INSTALL off, as a subproject's default, the host
#   installs its program alone.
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
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$work/no-tests/CMakeCache.txt" ||
    { echo "FAIL: a top-level build without a build type is not Release" >&2; exit 1; }

echo "--- add_subdirectory"
run cmake -S "$here/subproject" -B "$work/host" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DKQ_SOURCE_DIR="$src" -DKQ_XMLPARSER_INSTALL=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
run cmake --build "$work/host"
"$work/host/consumer"
run cmake --install "$work/host" --prefix "$work/prefix"
for f in bin/consumer include/KQ_XMLParser.h lib/libKQ_XMLParser.so.1 lib/cmake/KQ_XMLParser/KQ_XMLParserConfig.cmake; do
    [ -e "$work/prefix/$f" ] || { echo "FAIL: the host did not install $f" >&2; exit 1; }
done
# The build folder goes, so that the installed program can find the library
# only in the prefix.
mv "$work/prefix" "$work/moved-prefix"
rm -rf "$work/host"
env -u LD_LIBRARY_PATH "$work/moved-prefix/bin/consumer" || { echo "FAIL: the installed host does not run" >&2; exit 1; }

echo "--- add_subdirectory with BUILD_SHARED_LIBS=OFF"
run cmake -S "$here/subproject" -B "$work/static-host" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DKQ_SOURCE_DIR="$src" -DBUILD_SHARED_LIBS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
run cmake --build "$work/static-host"
archive=$work/static-host/kq/libKQ_XMLParser.a
[ -f "$archive" ] || { echo "FAIL: no static archive with BUILD_SHARED_LIBS=OFF" >&2; exit 1; }
if readelf -d "$work/static-host/consumer" | grep -q 'NEEDED.*libKQ_XMLParser'; then
    echo "FAIL: the host's program needs the shared library though BUILD_SHARED_LIBS is off" >&2
    exit 1
fi
"$work/static-host/consumer"
run cmake --install "$work/static-host" --prefix "$work/static-prefix"
installed=$(cd "$work/static-prefix" && find . ! -type d | sort)
[ "$installed" = ./bin/consumer ] ||
    { echo "FAIL: a subproject without KQ_XMLPARSER_INSTALL installed more than the host's program: $installed" >&2; exit 1; }
"$work/static-prefix/bin/consumer"
# Symbols of the library's own classes (KQ:: and the internal zr* classes),
# defined with default visibility, against the shared library's exports. The
# instances of std:: and Boost templates don't count: they are the host's.
own_symbols() { grep -E '(^|[ :(<])(KQ::|zr)' | sort -u; }
shared=$(nm -D --defined-only -C "$(ls "$work"/no-tests/libKQ_XMLParser.so.*.*.*)" |
    sed -E 's/^[0-9a-fA-F]* *[A-Za-z] //' | own_symbols)
static=$(readelf -sW "$archive" |
    awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && $6 == "DEFAULT" { print $8 }' | c++filt | own_symbols)
if [ "$static" != "$shared" ]; then
    echo "FAIL: the archive's own symbols of default visibility differ from the shared library's exports:" >&2
    diff <(echo "$shared") <(echo "$static") >&2 || true
    exit 1
fi
echo "subproject ok"
