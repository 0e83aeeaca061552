#!/usr/bin/env bash
# README's first command, run from a scratch folder: builds the example host,
# runs it on its sample and checks that the report was saved there.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
bash "$root/scripts/example.sh" > example.log
test -s inventory-report.xml
echo "example host: report saved, $(wc -l < inventory-report.xml) lines"
