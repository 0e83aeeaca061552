#!/usr/bin/env bash
# Copies the sources of a checkout as they are, committed or not (every file
# git tracks or would track, none that it ignores), to a new folder, for
# tests that build them elsewhere.
# Usage: copy_sources.sh <checkout> <new folder>
set -euo pipefail
src=$1
dest=$2
mkdir -p "$dest"
while IFS= read -r -d '' file; do
    # A tracked file deleted in the working tree is left out.
    [ ! -e "$src/$file" ] || (cd "$src" && cp --parents -P "$file" "$dest")
done < <(git -C "$src" ls-files -z --cached --others --exclude-standard)
