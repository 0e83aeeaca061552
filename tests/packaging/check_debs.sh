#!/usr/bin/env bash
# Builds the Debian packages the way README says (dpkg-buildpackage -us -uc -b
# in the sources), twice: in two folders, under the umasks 022 and 002 (the
# Debian default for a user with a group of their own), the second time with
# another valgrind/memcheck.h than the first, as another machine would have.
# Both give the same bytes. Then checks the packages' files, control data and
# dependencies and the hardening of the library, runs lintian on the binary
# packages and on the source package (made from a tarball of the sources),
# installs the packages with dpkg into a root of their own and builds the
# consumer there with find_package and with pkg-config.
# Usage: check_debs.sh <source dir> <work dir> <library version> [C++ compiler]
set -euo pipefail
src=$1
work=$2
version=$3
cxx=${4:-c++}
here=$(cd "$(dirname "$0")" && pwd)
major=${version%%.*}
runtime_name=libkq-xmlparser$major
dev_name=libkq-xmlparser-dev
doc_name=libkq-xmlparser-doc
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

rm -rf "$work"
mkdir -p "$work/tmp"
# dpkg-deb and lintian keep their scratch files in TMPDIR, and a dpkg-deb cut
# short by a closed pipe leaves its own behind: all of it stays in the work
# folder.
export TMPDIR="$work/tmp"
log=$work/build.log
run() {
    "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: $*" >&2; exit 1; }
}
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# The packages' version is debian/changelog's; its upstream part is the
# library's.
deb_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "${deb_version%-*}" = "$version" ] ||
    { echo "FAIL: debian/changelog is at $deb_version, the library at $version" >&2; exit 1; }

# Copies the sources into $1/kq-xmlparser-<version> as a checkout made under
# the umask $2 would be (group-writable under 002) and builds the packages
# there under that umask, into $1.
make_packages() {
    local tree=$1/kq-xmlparser-$version
    (
        umask "$2"
        bash "$here/../copy_sources.sh" "$src" "$tree"
        if [ "$2" = 002 ]; then chmod -R g+w "$tree"; fi
        cd "$tree"
        run env DEB_BUILD_OPTIONS="parallel=$jobs" CXX="$cxx" dpkg-buildpackage -us -uc -b
    )
}
make_packages "$work/first" 022
build=$work/first/kq-xmlparser-$version/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)

runtime=$work/first/${runtime_name}_${deb_version}_amd64.deb
dev=$work/first/${dev_name}_${deb_version}_amd64.deb
dbgsym=$work/first/${runtime_name}-dbgsym_${deb_version}_amd64.deb
doc=$work/first/${doc_name}_${deb_version}_all.deb

grep -q '^KQ_XMLPARSER_VALGRIND:BOOL=OFF$' "$build/CMakeCache.txt" ||
    fail "debian/rules does not turn KQ_XMLPARSER_VALGRIND off"
for deb in "$runtime" "$dev" "$dbgsym" "$doc"; do
    [ -f "$deb" ] || { echo "FAIL: not built: $deb" >&2; ls "$work/first" >&2; exit 1; }
done

# Files and links of a package, without directories, as "path" or "path -> target".
contents() {
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort
}
expect_contents() {
    local deb=$1 expected actual
    expected=$(sort <<<"$2")
    actual=$(contents "$deb")
    if [ "$actual" != "$expected" ]; then
        fail "contents of $(basename "$deb"):"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
}

# Every folder and file is root's, folders 0755 and files 0644, whatever the
# umask of the build.
for deb in "$runtime" "$dev" "$dbgsym" "$doc"; do
    modes=$(dpkg-deb -c "$deb" | awk '{ print $1, $2 }' | sort -u)
    expected=$(printf '%s\n' "drwxr-xr-x root/root" "-rw-r--r-- root/root" "lrwxrwxrwx root/root")
    unexpected=$(grep -v -x -F "$expected" <<<"$modes" || true)
    [ -z "$unexpected" ] || fail "$(basename "$deb") holds entries of other modes or owners: $unexpected"
done

libdir=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expect_contents "$runtime" "$libdir/libKQ_XMLParser.so.$major -> libKQ_XMLParser.so.$version
$libdir/libKQ_XMLParser.so.$version
./usr/share/doc/$runtime_name/changelog.Debian.gz
./usr/share/doc/$runtime_name/copyright
./usr/share/lintian/overrides/$runtime_name"
expect_contents "$dev" "./usr/include/KQ_XMLParser.h
$libdir/libKQ_XMLParser.so -> libKQ_XMLParser.so.$major
$libdir/pkgconfig/KQ_XMLParser.pc
$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfig.cmake
$libdir/cmake/KQ_XMLParser/KQ_XMLParserConfigVersion.cmake
$libdir/cmake/KQ_XMLParser/KQ_XMLParserTargets.cmake
$libdir/cmake/KQ_XMLParser/KQ_XMLParserTargets-release.cmake
./usr/share/doc/$dev_name/README.md.gz
./usr/share/doc/$dev_name/changelog.gz
./usr/share/doc/$dev_name/changelog.Debian.gz
./usr/share/doc/$dev_name/copyright"
# The API reference is checked by its main pages; Doxygen adds styles,
# scripts and pictures of its own.
doc_dir=./usr/share/doc/$doc_name
reference=$doc_dir/html
examples=$(cd "$src/docs/examples" && for example in *.cpp; do echo "$doc_dir/examples/$example"; done)
expect_contents "$doc" "./usr/share/doc-base/$doc_name.kq-xmlparser-reference
$doc_dir/guide.md.gz
$doc_dir/changelog.Debian.gz
$doc_dir/copyright
$examples
$(contents "$doc" | grep -F "$reference/")"
for page in index.html classKQ_1_1KQ__GXMLParser.html structKQ_1_1iXmlElement.html namespaceKQ.html; do
    grep -q -x -F "$reference/$page" <<<"$(contents "$doc")" || fail "the -doc package lacks the reference's $page"
done
# Documents over 4 KiB are compressed, but for the web pages and pictures.
for deb in "$runtime" "$dev" "$doc"; do
    large=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $3 > 4096 { print $6 }' | grep '^\./usr/share/doc/' |
        grep -v -E '/copyright$|\.(gz|html|css|js|png|svg)$' || true)
    [ -z "$large" ] || fail "$(basename "$deb") holds uncompressed documents over 4 KiB: $large"
done
# The README of the -dev package links to nothing that is not installed.
dev_readme=$(dpkg-deb --fsys-tarfile "$dev" | tar -xO "./usr/share/doc/$dev_name/README.md.gz" | gzip -dc)
if grep -n -E '\]\([^):]*\)' <<<"$dev_readme"; then fail "the packaged README links to files of the source tree"; fi

field() { dpkg-deb -f "$1" "$2"; }
runtime_depends=$(field "$runtime" Depends)
if grep -q -i 'tinyxml2' <<<"$runtime_depends"; then fail "runtime Depends names tinyxml2, which the library does not use: $runtime_depends"; fi
grep -q -E '(^|, )libstdc\+\+6( |,|$)' <<<"$runtime_depends" || fail "runtime Depends lacks libstdc++6: $runtime_depends"
if grep -q -i -E 'tinyxml2|boost' <<<"$runtime_depends"; then fail "the library depends on tinyxml2 or Boost: $runtime_depends"; fi
dev_depends=$(field "$dev" Depends)
[ "$dev_depends" = "$runtime_name (= $deb_version)" ] || fail "dev Depends: $dev_depends"
if grep -q -i -E 'tinyxml2|boost' <<<"$dev_depends"; then fail "dev package depends on a private dependency"; fi
synopsis() { dpkg-deb -f "$1" Description | head -n 1; }
[ "$(synopsis "$runtime")" = "In-memory XML element tree with typed values (shared library)" ] ||
    fail "runtime synopsis: $(synopsis "$runtime")"
[ "$(synopsis "$dev")" = "In-memory XML element tree with typed values (development files)" ] ||
    fail "dev synopsis: $(synopsis "$dev")"
[ "$(synopsis "$doc")" = "In-memory XML element tree with typed values (documentation)" ] ||
    fail "doc synopsis: $(synopsis "$doc")"
[ "$(field "$dev" Suggests)" = "$doc_name" ] || fail "dev Suggests: $(field "$dev" Suggests)"
[ -z "$(field "$doc" Depends)" ] || fail "doc Depends: $(field "$doc" Depends)"
for deb in "$runtime" "$dev" "$dbgsym" "$doc"; do
    name=$(basename "$deb")
    [ "$(field "$deb" Version)" = "$deb_version" ] || fail "version of $name"
    if [ "$deb" = "$doc" ]; then
        [ "$(field "$deb" Architecture)" = all ] || fail "architecture of $name"
        [ "$(field "$deb" Multi-Arch)" = foreign ] || fail "$name is not Multi-Arch: foreign"
    else
        [ "$(field "$deb" Architecture)" = amd64 ] || fail "architecture of $name"
        [ "$(field "$deb" Multi-Arch)" = same ] || fail "$name is not Multi-Arch: same"
    fi
done

# Control files: no maintainer scripts, ldconfig by trigger, shlibs at
# ">= version", and a symbols file that lists exactly what the library exports.
control=$work/control
dpkg-deb --control "$runtime" "$control"
dpkg-deb --control "$dev" "$work/dev-control"
dpkg-deb --control "$doc" "$work/doc-control"
for dir in "$control" "$work/dev-control" "$work/doc-control"; do
    for script in preinst postinst prerm postrm config; do
        [ ! -e "$dir/$script" ] || fail "$(basename "$dir"): a $script maintainer script"
    done
done
grep -q -x 'activate-noawait ldconfig' "$control/triggers" || fail "runtime package lacks the ldconfig trigger"
[ "$(cat "$control/shlibs")" = "libKQ_XMLParser $major $runtime_name (>= $version)" ] ||
    fail "shlibs: $(cat "$control/shlibs")"
# The packages installed by dpkg into a root of their own, whose database
# knows no other package: the dependencies on the C and C++ libraries are the
# system's.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
run dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i \
    "$runtime" "$dev" "$dbgsym" "$doc"
library=$root/$libdir/libKQ_XMLParser.so.$version
(cd "$work" && dpkg-gensymbols -q -P"$root" -p"$runtime_name" -v"$version" -e"$library" \
    -I"$control/symbols" -O"$work/symbols.new" -c4) || fail "the symbols file differs from the library's exports"
cmp -s <(grep -v '^#' "$control/symbols") "$src/debian/$runtime_name.symbols" ||
    fail "the packaged symbols file is not debian/$runtime_name.symbols"

# Built with Debian's hardening flags: stack protector, read-only relocations
# and immediate binding as hardening-check sees them in the library. Fortify
# replaces only calls whose buffer size the compiler knows, and this
# library's copies are all into buffers sized at run time, so hardening-check
# finds no fortified call; that the sources were compiled with it is read
# from the build's compile commands instead. Stack clash protection and
# control-flow protection are not among Debian 12's build flags (the first
# is reported as unknown, which passes).
hardening=$(hardening-check --nofortify --nocfprotection "$library" 2>&1) ||
    fail "hardening-check: $hardening"
library_commands=$(grep -E '"command": .* -c [^ ]*/src/[^ ]*\.cpp"' "$build/compile_commands.json")
[ -n "$library_commands" ] || fail "no compile command of the library's sources"
while IFS= read -r command; do
    if ! grep -q -e '-D_FORTIFY_SOURCE=2' <<<"$command" || ! grep -q -e ' -O2 ' <<<"$command" ||
        grep -q -E ' -O([013s]|fast) ' <<<"$command"; then
        fail "not compiled with -D_FORTIFY_SOURCE=2 at -O2: $command"
    fi
done <<<"$library_commands"

# Stripped, also of the compilers' .comment, with the debug info in the
# -dbgsym package under the build ID.
sections=$(readelf -S "$library")
if grep -q -E '\.debug_info|\.symtab|\.comment' <<<"$sections"; then fail "the packaged library is not stripped"; fi
build_id=$(readelf -n "$library" | sed -n 's/^ *Build ID: //p')
grep -q -x "./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<<"$(contents "$dbgsym")" ||
    fail "the -dbgsym package lacks the debug info of build ID $build_id"

# lintian reports nothing, pedantic and experimental tags included, on the
# binary packages and on the source package, which is made from a tarball of
# the sources without debian/ and the debian/ folder beside it. The overrides
# in debian/ say why each tag they silence does not apply.
source_dir=$work/source
(
    umask 022
    bash "$here/../copy_sources.sh" "$src" "$source_dir/kq-xmlparser-$version"
    cd "$source_dir"
    tar --exclude="./kq-xmlparser-$version/debian" --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$(dpkg-parsechangelog -l "kq-xmlparser-$version/debian/changelog" -S Timestamp)" \
        -cf - "./kq-xmlparser-$version" | gzip -9n >"kq-xmlparser_$version.orig.tar.gz"
    run dpkg-source -b "kq-xmlparser-$version"
)
# lintian leaves a database of its own in its temporary folder: that folder
# is one in the work folder, so that the system's stays as it was.
lintian_status=0
lintian --fail-on error,warning,info,pedantic,experimental --display-info --display-experimental --pedantic \
    --tag-display-limit 0 "$runtime" "$dev" "$dbgsym" "$doc" "$source_dir/kq-xmlparser_$deb_version.dsc" \
    >"$work/lintian.log" 2>&1 || lintian_status=$?
tags=$(grep -v -x 'running with root privileges is not recommended!' "$work/lintian.log" || true)
if [ $lintian_status -ne 0 ] || [ -n "$tags" ]; then fail "lintian reports (status $lintian_status): $tags"; fi

# A host builds against the installed packages with find_package and with
# pkg-config, and runs on the installed library.
consumer=$here/../consumer
run cmake -S "$consumer" -B "$work/consumer" -G Ninja -Werror=dev -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$root/usr"
run cmake --build "$work/consumer"
LD_LIBRARY_PATH=$root/$libdir "$work/consumer/consumer" >>"$log" || fail "the consumer built with find_package failed"
# The .pc file names the prefix /usr, for which pkg-config prints no flags
# but the library; seen from outside the root (its sysroot), the folders in
# it are named.
export PKG_CONFIG_LIBDIR=$root/$libdir/pkgconfig
pc_flags=$(pkg-config --cflags --libs KQ_XMLParser)
[[ "$pc_flags" =~ ^\ *-lKQ_XMLParser\ *$ ]] || fail "pkg-config of the packaged .pc file gives: $pc_flags"
# shellcheck disable=SC2046 # the flags are words
"$cxx" -std=c++11 "$consumer/consumer.cpp" -o "$work/consumer-pc" \
    $(PKG_CONFIG_SYSROOT_DIR=$root pkg-config --cflags --libs KQ_XMLParser) ||
    fail "the consumer does not build with pkg-config's flags"
LD_LIBRARY_PATH=$root/$libdir "$work/consumer-pc" >>"$log" || fail "the consumer built with pkg-config failed"
unset PKG_CONFIG_LIBDIR

# Reproducible: the same sources in another folder, built under the umask
# 002, give the same bytes. Its compiler finds a valgrind/memcheck.h of its
# own first (through CPATH, which no command line shows), one that fails any
# build that includes it.
mkdir -p "$work/other-headers/valgrind"
echo '#error "a build for the packages includes valgrind/memcheck.h"' >"$work/other-headers/valgrind/memcheck.h"
CPATH=$work/other-headers make_packages "$work/second/elsewhere" 002
library_file=$(basename "$build")/libKQ_XMLParser.so.$version
cmp -s "$work/first/kq-xmlparser-$version/$library_file" "$work/second/elsewhere/kq-xmlparser-$version/$library_file" ||
    fail "not reproducible: $library_file differs between two builds"
for deb in "$runtime" "$dev" "$dbgsym" "$doc"; do
    cmp -s "$deb" "$work/second/elsewhere/$(basename "$deb")" ||
        fail "not reproducible: $(basename "$deb") differs between two builds"
done

[ $failed -eq 0 ] && echo "packages ok (umasks 022 and 002, two folders): $(basename "$runtime") $(basename "$dev") $(basename "$dbgsym") $(basename "$doc")"
exit $failed
