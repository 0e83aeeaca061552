#!/usr/bin/env bash
# Installs a built KQ_XMLParser into a fresh prefix and builds the consumer
# against it twice: with find_package and with pkg-config.
# Usage: run.sh <library build dir> <work dir> <C++ compiler> [extra compile/link flags]
set -euo pipefail
build_dir=$1
work=$2
cxx=$3
extra_flags=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

library=$(find "$prefix" -name 'libKQ_XMLParser.so.*.*.*')
libdir=$(dirname "$library")
for f in "$prefix/include/KQ_XMLParser.h" "$libdir/libKQ_XMLParser.so" "$libdir/libKQ_XMLParser.so.1" \
    "$libdir/pkgconfig/KQ_XMLParser.pc" "$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfig.cmake" \
    "$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfigVersion.cmake"; do
    [ -e "$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ "$(readlink "$libdir/libKQ_XMLParser.so.1")" = "$(basename "$library")" ] || { echo "bad SONAME link" >&2; exit 1; }

# The private dependencies must not reach a consumer: no find_dependency, and
# no tinyxml2 or Boost in any INTERFACE_ property of the exported target.
if grep -rn -i -E 'find_dependency|tinyxml2|boost' "$libdir/cmake/KQ_XMLParser" | grep -v IMPORTED_LINK_DEPENDENT_LIBRARIES; then
    echo "the CMake package names a private dependency" >&2
    exit 1
fi

# The include folder is named once among the exported target's include folders.
includes=$(sed -n 's/^ *INTERFACE_INCLUDE_DIRECTORIES "\(.*\)"$/\1/p' "$libdir/cmake/KQ_XMLParser/KQ_XMLParserTargets.cmake")
# shellcheck disable=SC2016 # the CMake expression itself, unexpanded
[ "$includes" = '${_IMPORT_PREFIX}/include' ] || { echo "exported include folders: $includes" >&2; exit 1; }

echo "--- find_package"
# tinyxml2's own package files must not be needed: forbid finding them.
cmake -S "$here" -B "$work/cmake-build" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_DISABLE_FIND_PACKAGE_tinyxml2=ON \
    -DCMAKE_CXX_FLAGS="$extra_flags" -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer"

echo "--- pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
flags=$(pkg-config --cflags --libs KQ_XMLParser)
if grep -q -i -E 'tinyxml2|boost' <<<"$flags"; then
    echo "pkg-config names a private dependency: $flags" >&2
    exit 1
fi
# shellcheck disable=SC2086
"$cxx" -std=c++11 $extra_flags "$here/consumer.cpp" -o "$work/consumer-pc" $flags
LD_LIBRARY_PATH=$libdir "$work/consumer-pc"
