#!/usr/bin/env bash
# Builds the Windows installer BUILD/quenla-<version>-setup.exe (or SETUP) with NSIS from the
# script CMake configured (BUILD/quenla.nsi, from packaging/windows/quenla.nsi.in), installing
# what the zip holds, and beside it winget's manifests for it (winget/, by
# scripts/windows-manifests.py; RELEASE_URL the folder it is published in). The installed files'
# times are SOURCE_DATE_EPOCH (scripts/windows-files.sh), so that one commit gives one installer.
# With SIGN_CERT and SIGN_KEY, the program, the uninstaller and the installer are signed
# (scripts/windows-sign.sh).
#
# Usage: windows-installer.sh [BUILD [SETUP]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/windows-files.sh"
source "$root/scripts/windows-sign.sh"
source "$root/scripts/python.sh"
build=$(realpath -m "${1:-build-win32}")
version=$(windows_version "$build" windows-installer)
setup=$(realpath -m "${2:-$build/quenla-$version-setup.exe}")
command -v makensis >/dev/null || { echo "windows-installer: makensis is missing (nsis)" >&2; exit 1; }
[[ -f $build/quenla.nsi ]] || { echo "windows-installer: $build/quenla.nsi is missing" >&2; exit 1; }
python=$(quenla_python "$build")
signing=
if windows_signing windows-installer; then
  signing=1
fi
stage=$(mktemp -d)
made=$(mktemp -d)
trap 'rm -rf "$stage" "$made"' EXIT
windows_stage "$build" "$stage/files" windows-installer
# The pages' pictures as the drawing program drew them (assets/installer/), with the same time:
# NSIS keeps it too.
cp "$root"/assets/installer/{wizard,header}.bmp "$stage/"
touch -r "$stage/files" "$stage"/{wizard,header}.bmp
# The installer is made and signed aside, under its own name (which its manifest's address
# ends in), and takes SETUP's place last.
unfinished=$made/$(basename "$setup")
nsis_signing=()
if [[ -n $signing ]]; then
  windows_sign windows-installer "$stage/files/quenla.exe"
  nsis_signing=(-DSIGN_COMMAND="bash $(printf %q "$root/scripts/windows-sign.sh")")
fi
# -WX: a warning (a file or a string missing) fails the build.
makensis -V2 -WX -INPUTCHARSET UTF8 -DSTAGE="$stage/files" -DPAGE_PICTURES="$stage" \
  -DOUTFILE="$unfinished" "${nsis_signing[@]}" "$build/quenla.nsi"
if [[ -n $signing ]]; then
  windows_sign windows-installer "$unfinished"
fi
mkdir -p "$(dirname "$setup")"
"$python" "$root/scripts/windows-manifests.py" winget "$build" "$unfinished" \
  "$(dirname "$setup")/winget" "$root/packaging/$quenla_application_id.metainfo.xml.in" \
  "${RELEASE_URL:-}"
mv -f "$unfinished" "$setup"
echo "windows-installer: $setup"
