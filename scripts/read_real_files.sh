#!/usr/bin/env bash
# Reads every XML file of this machine with the reader and with tinyxml2 9
# (the reference of the tests), and reports the counts and every file read
# differently. Installs a few Debian packages full of XML first (deps.sh
# realfiles). Not a test: what it finds depends on the machine.
#
#   scripts/read_real_files.sh [DIR...]
#
# Files are searched in DIR... as scripts/xml_files.sh finds them: by
# extension, and among the other files those whose content starts like XML.
# The build goes to $KQ_BUILD_DIR (default: build/ in the checkout). Exits 1
# when any file was read differently.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/deps.sh" build tests realfiles
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target read_real_files

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
bash "$root/scripts/xml_files.sh" "$@" >"$list"
status=0
"$build/tests/read_real_files" <"$list" || status=$?
echo "--- other files whose content starts like XML"
bash "$root/scripts/xml_files.sh" --others "$@" | "$build/tests/read_real_files" --sniff || status=$?
exit $status
