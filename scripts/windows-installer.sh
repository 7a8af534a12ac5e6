#!/usr/bin/env bash
# Builds the Windows installer BUILD/quenla-<version>-setup.exe (or SETUP) with NSIS from the
# script CMake configured (BUILD/quenla.nsi, from packaging/windows/quenla.nsi.in), installing
# what the zip holds. The installed files' times are SOURCE_DATE_EPOCH (scripts/windows-files.sh),
# so that one commit gives one installer.
#
# Usage: windows-installer.sh [BUILD [SETUP]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/windows-files.sh"
build=$(realpath -m "${1:-build-win32}")
version=$(windows_version "$build" windows-installer)
setup=$(realpath -m "${2:-$build/quenla-$version-setup.exe}")
command -v makensis >/dev/null || { echo "windows-installer: makensis is missing (nsis)" >&2; exit 1; }
[[ -f $build/quenla.nsi ]] || { echo "windows-installer: $build/quenla.nsi is missing" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
windows_stage "$build" "$stage/files" windows-installer
# The pages' pictures as the drawing program drew them (assets/installer/), with the same time:
# NSIS keeps it too.
cp "$root"/assets/installer/{wizard,header}.bmp "$stage/"
touch -r "$stage/files" "$stage"/{wizard,header}.bmp
mkdir -p "$(dirname "$setup")"
# -WX: a warning (a file or a string missing) fails the build.
makensis -V2 -WX -INPUTCHARSET UTF8 -DSTAGE="$stage/files" -DPAGE_PICTURES="$stage" \
  -DOUTFILE="$setup" "$build/quenla.nsi"
echo "windows-installer: $setup"
