#!/usr/bin/env bash
# Installs the Debian packages that the named purposes need, and only those
# that are missing. Safe to run any number of times.
# Usage: deps.sh [build] [tests] [ci] [realfiles]   (no argument: the first three)
#   build  the library and the example host
#   tests  the test suite (GoogleTest, packaging and install checks)
#   ci     CI's further checks (clang build, sanitizers, valgrind, fuzzing,
#          pinned clang-format/clang-tidy, ABI comparison) and the benchmark
#   realfiles  packages full of XML files for scripts/read_real_files.sh
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libboost-dev)
tests=(libgtest-dev libtinyxml2-dev dpkg-dev file lintian)
ci=(clang libclang-rt-14-dev libtinyxml2-dev clang-format-14 clang-tidy-14 valgrind abigail-tools
    libbenchmark-dev libpugixml-dev python3)
realfiles=(docbook-xml docbook-xsl xml-core shared-mime-info fontconfig-config libgtk-3-common
    hicolor-icon-theme adwaita-icon-theme gsettings-desktop-schemas iso-codes xkb-data)

[ $# -gt 0 ] || set -- build tests ci
packages=()
for purpose in "$@"; do
    case $purpose in
        build) packages+=("${build[@]}") ;;
        tests) packages+=("${tests[@]}") ;;
        ci) packages+=("${ci[@]}") ;;
        realfiles) packages+=("${realfiles[@]}") ;;
        *) echo "deps.sh: unknown purpose '$purpose' (build, tests, ci or realfiles)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != 'install ok installed' ]; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
