#!/usr/bin/env bash
# Builds the API reference from the public header with Doxygen, as README
# says (the target "docs"); any Doxygen warning, such as an undocumented
# member or a broken reference, fails the step. Nothing is compiled.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-docs -G Ninja -DBUILD_TESTING=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-docs --target docs
echo "API reference: build-docs/docs/html/index.html"
