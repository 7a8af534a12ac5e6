#!/usr/bin/env bash
# Packs the Windows program into BUILD/quenla-<version>-win32.zip (or ARCHIVE): one folder
# quenla-<version>/ holding quenla.exe, its two pictures, LICENSE.txt and README.txt; and beside
# it Scoop's manifest for it (scoop/quenla.json, by scripts/windows-manifests.py; RELEASE_URL the
# folder it is published in). The files' times are SOURCE_DATE_EPOCH (scripts/windows-files.sh)
# and the zip stores no extra attributes, so the same files give the same zip. With SIGN_CERT and
# SIGN_KEY the program is signed (scripts/windows-sign.sh).
#
# Usage: windows-dist.sh [BUILD [ARCHIVE]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/windows-files.sh"
source "$root/scripts/windows-sign.sh"
source "$root/scripts/python.sh"
build=$(realpath -m "${1:-build-win32}")
version=$(windows_version "$build" windows-dist)
name=quenla-$version
archive=$(realpath -m "${2:-$build/$name-win32.zip}")
python=$(quenla_python "$build")
signing=
if windows_signing windows-dist; then
  signing=1
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
windows_stage "$build" "$stage/$name" windows-dist
[[ -z $signing ]] || windows_sign windows-dist "$stage/$name/quenla.exe"
# Packed aside under its own name (which its manifest's address ends in); ARCHIVE's place last.
unfinished=$stage/$(basename "$archive")
(cd "$stage" && TZ=UTC zip -q -X "$unfinished" "$name/" "${windows_files[@]/#/$name/}")
mkdir -p "$(dirname "$archive")"
"$python" "$root/scripts/windows-manifests.py" scoop "$build" "$unfinished" \
  "$(dirname "$archive")/scoop" "$root/packaging/$quenla_application_id.metainfo.xml.in" \
  "${RELEASE_URL:-}"
mv -f "$unfinished" "$archive"
echo "windows-dist: $archive"
