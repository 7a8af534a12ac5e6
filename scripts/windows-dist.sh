#!/usr/bin/env bash
# Packs the Windows program into BUILD/quenla-<version>-win32.zip: one folder quenla-<version>/
# holding quenla.exe, its two pictures, LICENSE and README.txt. The files' times are
# SOURCE_DATE_EPOCH (the last commit's by default) and the zip stores no extra attributes, so
# the same files give the same zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-win32}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[[ -n $version ]] || { echo "windows-dist: no configured build in $build (make windows)" >&2; exit 1; }
for file in quenla.exe quenla1f.bmp quenla2f.bmp README.txt; do
  [[ -f $build/$file ]] || { echo "windows-dist: $build/$file is missing (make windows)" >&2; exit 1; }
done
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}
name=quenla-$version
archive=$build/$name-win32.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$build"/{quenla.exe,quenla1f.bmp,quenla2f.bmp,README.txt} "$root/LICENSE" "$stage/$name/"
touch -d "@$epoch" "$stage/$name" "$stage/$name"/*
rm -f "$archive"
(cd "$stage" && TZ=UTC zip -q -X "$archive" "$name/" "$name/quenla.exe" "$name/quenla1f.bmp" \
  "$name/quenla2f.bmp" "$name/LICENSE" "$name/README.txt")
echo "windows-dist: $archive"
