#!/usr/bin/env bash
# Builds the API reference: the HTML pages Doxygen makes from the public
# header's comments, in $KQ_DOCS_BUILD_DIR/docs/html/ (default: build-docs/ in
# the checkout). Installs Doxygen when it is missing. Any Doxygen warning,
# such as an undocumented member or a broken reference, fails it. Nothing is
# compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KQ_DOCS_BUILD_DIR:-$root/build-docs}"
bash "$root/scripts/deps.sh" build docs
cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target docs
echo "API reference: $build/docs/html/index.html"
