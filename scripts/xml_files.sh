#!/usr/bin/env bash
# Prints, separated by zero bytes, the XML files found in DIR... (default:
# /usr /etc /opt and the shared third-party sources next to the checkout), by
# their extension. With --others, the other readable files below 64 MiB
# instead, for a caller that looks at their content. Used by
# scripts/read_real_files.sh and scripts/bench.sh.
#
#   scripts/xml_files.sh [--others] [DIR...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
others=0
if [ "${1:-}" = --others ]; then
    others=1
    shift
fi
if [ $# -eq 0 ]; then
    set -- /usr /etc /opt
    [ -d "$root/../shared/third_party" ] && set -- "$@" "$root/../shared/third_party"
fi
extensions=(xml xsl xslt svg xsd rng glade ui policy docbook dtd-xml xhtml rdf kml gpx plist
    metainfo.xml appdata.xml gschema.xml xbel xspf ent)
by_name=()
for e in "${extensions[@]}"; do
    by_name+=(-o -iname "*.$e")
done
by_name=("${by_name[@]:1}")
if [ $others -eq 0 ]; then
    find "$@" -xdev -type f \( "${by_name[@]}" \) -readable -print0 2>/dev/null | sort -zu
else
    find "$@" -xdev -type f ! \( "${by_name[@]}" \) -readable -size -64M -print0 2>/dev/null | sort -zu
fi
