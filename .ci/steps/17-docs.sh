#!/usr/bin/env bash
# Builds the API reference as README says (scripts/docs.sh); any Doxygen
# warning, such as an undocumented member or a broken reference, fails the
# step. Nothing is compiled.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/docs.sh
