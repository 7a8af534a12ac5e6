#!/usr/bin/env bash
# Packs the Windows program and its two pictures into one zip, ready to unpack and run.
set -euo pipefail
build=$(realpath -m "${1:-build-win32}")
archive=$build/quenla-win32.zip
for file in quenla.exe quenla1f.bmp quenla2f.bmp; do
  [[ -f $build/$file ]] || { echo "windows-dist: $build/$file is missing (make windows)" >&2; exit 1; }
done
rm -f "$archive"
(cd "$build" && zip -q -X "$archive" quenla.exe quenla1f.bmp quenla2f.bmp)
echo "windows-dist: $archive"
