#!/usr/bin/env bash
# Two builds of one source give the same Debian package, byte for byte, packed as `make deb`
# packs (scripts/deb.sh): the built tree's package against one from a second tree, configured in
# another folder (with a space in its name) without tests or benchmarks, built and packed under
# another umask. Both packs read the files' times from the last commit (deb_source_date.cmake).
#
# Usage: deb_reproducible_test.sh BUILD_DIR SOURCE_DIR VERSION
test_name="reproducible deb"
# shellcheck source=tests/support/installed_start.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/installed_start.sh"
build=$1
source=$2
version=$3
require_tools "no package to compare" dpkg-deb dpkg-shlibdeps git
git -C "$source" log -1 --format=%ct >/dev/null 2>&1 ||
  { echo "$source has no commit to date the package by"; exit $skipped; }

deb_name=quenla_${version}_$(dpkg --print-architecture).deb

pack() {  # BUILD_TREE OUT_DIR
  bash "$source/scripts/deb.sh" "$1" "$2" >"$2.log" 2>&1 || fail "packing $1 failed: $(cat "$2.log")"
  [[ -f $2/$deb_name ]] || fail "no $deb_name among: $(ls "$2")"
}

pack "$build" "$work/first"
# The second tree is made by the first one's generator: the link order, and so the bytes, may
# depend on it.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
again="$work/another tree"
(
  umask 0027
  cmake -S "$source" -B "$again" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DQUENLA_BUILD_TESTS=OFF \
    -DQUENLA_BUILD_BENCH=OFF >"$work/again.log" 2>&1 &&
    cmake --build "$again" -j "${JOBS:-4}" --target quenla quenla_compressed_docs \
      >>"$work/again.log" 2>&1 || fail "the second build failed: $(tail -20 "$work/again.log")"
  pack "$again" "$work/second"
)

first=$(sha256sum <"$work/first/$deb_name" | cut -d' ' -f1)
second=$(sha256sum <"$work/second/$deb_name" | cut -d' ' -f1)
if [[ $first != "$second" ]]; then
  listing() { dpkg-deb -I "$1" md5sums 2>/dev/null; dpkg-deb -c "$1"; dpkg-deb -f "$1"; }
  fail "two builds give two packages ($first, $second): $(diff <(listing "$work/first/$deb_name") \
<(listing "$work/second/$deb_name"))"
fi
echo "reproducible deb: both builds give $deb_name with sha256 $first"
