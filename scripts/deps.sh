#!/usr/bin/env bash
# Installs the Debian packages that the named purposes need, and only those
# that are missing. Safe to run any number of times.
# Usage: deps.sh [purpose...]     (no argument: build tests ci docs)
#   build    the library and the example host
#   docs     the API reference (cmake --build <build dir> --target docs)
#   package  the Debian packages (dpkg-buildpackage -us -uc -b): debhelper
#            and the build dependencies of debian/control
#   tests    the test suite (GoogleTest, tinyxml2 as the reference, pugixml's
#            XPath as the oracle of the path search, the packaging and
#            install checks, valgrind's headers, with which the pools
#            describe their blocks to memcheck, and setfacl and setfattr for
#            the saves that keep a file's attributes)
#   ci       CI's further checks (clang build, sanitizers, valgrind, fuzzing,
#            pinned clang-format/clang-tidy, ABI comparison)
#   bench    the benchmark and its charts (scripts/bench.sh)
#   realfiles  packages full of XML files for scripts/read_real_files.sh
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libboost-dev)
docs=(doxygen)
package=(build-essential dpkg-dev debhelper "${build[@]}" "${docs[@]}")
tests=(libgtest-dev libtinyxml2-dev libpugixml-dev git lintian devscripts valgrind acl attr "${package[@]}")
ci=(clang libclang-rt-14-dev libtinyxml2-dev clang-format-14 clang-tidy-14 valgrind abigail-tools "${docs[@]}")
bench=(libbenchmark-dev libpugixml-dev libtinyxml2-dev python3 python3-matplotlib)
realfiles=(docbook-xml docbook-xsl xml-core shared-mime-info fontconfig-config libgtk-3-common
    hicolor-icon-theme adwaita-icon-theme gsettings-desktop-schemas iso-codes xkb-data)

[ $# -gt 0 ] || set -- build tests ci docs
packages=()
for purpose in "$@"; do
    case $purpose in
        build) packages+=("${build[@]}") ;;
        docs) packages+=("${docs[@]}") ;;
        package) packages+=("${package[@]}") ;;
        tests) packages+=("${tests[@]}") ;;
        ci) packages+=("${ci[@]}") ;;
        bench) packages+=("${bench[@]}") ;;
        realfiles) packages+=("${realfiles[@]}") ;;
        *) echo "deps.sh: unknown purpose '$purpose' (build, docs, package, tests, ci, bench or realfiles)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != 'install ok installed' ]; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
