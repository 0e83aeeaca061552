#!/usr/bin/env bash
# Builds the Debian packages of a configured build with cpack and checks their
# file lists and their dependencies.
# Usage: check_debs.sh <library build dir> <work dir> <library version>
set -euo pipefail
build_dir=$1
work=$2
version=$3
major=${version%%.*}

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}

runtime=$work/libkq-xmlparser${major}_${version}_amd64.deb
dev=$work/libkq-xmlparser-dev_${version}_amd64.deb
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Files and links of a package, without directories, as "path" or "path -> target".
contents() {
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort
}

expect_contents() {
    local deb=$1 expected=$2 actual
    actual=$(contents "$deb")
    if [ "$actual" != "$expected" ]; then
        fail "contents of $(basename "$deb"):"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
}

for deb in "$runtime" "$dev"; do
    [ -f "$deb" ] || { echo "FAIL: not built: $deb" >&2; ls "$work" >&2; exit 1; }
done

libdir=$(contents "$runtime" | sed -n 's|^\(.*\)/libKQ_XMLParser\.so\.'"$version"'$|\1|p')
[ -n "$libdir" ] || fail "runtime package holds no libKQ_XMLParser.so.$version"

expect_contents "$runtime" "$libdir/libKQ_XMLParser.so.$major -> libKQ_XMLParser.so.$version
$libdir/libKQ_XMLParser.so.$version"

dev_expected=$(sort <<LIST
./usr/include/KQ_XMLParser.h
$libdir/libKQ_XMLParser.so -> libKQ_XMLParser.so.$major
$libdir/pkgconfig/KQ_XMLParser.pc
$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfig.cmake
$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfigVersion.cmake
$libdir/cmake/KQ_XMLParser/KQ_XMLParserTargets.cmake
LIST
)
# One targets file per build type, named after it.
actual_dev=$(contents "$dev" | grep -v -E '/KQ_XMLParserTargets-[a-z]+\.cmake$')
[ "$actual_dev" = "$dev_expected" ] || {
    fail "contents of $(basename "$dev"):"
    diff <(echo "$dev_expected") <(echo "$actual_dev") >&2 || true
}
grep -q -E '/KQ_XMLParserTargets-[a-z]+\.cmake$' <<<"$(contents "$dev")" || fail "dev package lacks the per-build-type targets file"

runtime_depends=$(dpkg-deb -f "$runtime" Depends)
grep -q -E '(^|, )libtinyxml2-[0-9]+( |,|$)' <<<"$runtime_depends" || fail "runtime Depends lacks tinyxml2: $runtime_depends"
grep -q -E '(^|, )libstdc\+\+6( |,|$)' <<<"$runtime_depends" || fail "runtime Depends lacks libstdc++6: $runtime_depends"
dev_depends=$(dpkg-deb -f "$dev" Depends)
[ "$dev_depends" = "libkq-xmlparser$major (= $version)" ] || fail "dev Depends: $dev_depends"
if grep -q -i -E 'tinyxml2|boost' <<<"$dev_depends"; then fail "dev package depends on a private dependency"; fi

for deb in "$runtime" "$dev"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version of $(basename "$deb")"
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture of $(basename "$deb")"
done

[ $failed -eq 0 ] && echo "packages ok: $(basename "$runtime") $(basename "$dev")"
exit $failed
