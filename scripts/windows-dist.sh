#!/usr/bin/env bash
# Packs the Windows program into BUILD/quenla-<version>-win32.zip (or ARCHIVE): one folder
# quenla-<version>/ holding quenla.exe, its two pictures, LICENSE.txt and README.txt. The files'
# times are SOURCE_DATE_EPOCH (scripts/windows-files.sh) and the zip stores no extra attributes,
# so the same files give the same zip.
#
# Usage: windows-dist.sh [BUILD [ARCHIVE]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/windows-files.sh"
build=$(realpath -m "${1:-build-win32}")
version=$(windows_version "$build" windows-dist)
name=quenla-$version
archive=$(realpath -m "${2:-$build/$name-win32.zip}")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
windows_stage "$build" "$stage/$name" windows-dist
mkdir -p "$(dirname "$archive")"
rm -f "$archive"
(cd "$stage" && TZ=UTC zip -q -X "$archive" "$name/" "${windows_files[@]/#/$name/}")
echo "windows-dist: $archive"
