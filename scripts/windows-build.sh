#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program, its unit tests and the probe the end-to-end tests use,
# into the given folder (build-win32 by default), with the two pictures beside quenla.exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-win32}")
jobs=${JOBS:-$(nproc)}

command -v i686-w64-mingw32-g++-posix >/dev/null ||
  { echo "windows-build: i686-w64-mingw32-g++-posix is missing (make deps)" >&2; exit 1; }
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DQUENLA_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"
for picture in quenla1f.bmp quenla2f.bmp; do
  if [[ -f $root/assets/$picture ]]; then
    cp "$root/assets/$picture" "$build/$picture"
  else
    echo "windows-build: assets/$picture is missing" >&2
    exit 1
  fi
done
echo "windows-build: $build/quenla.exe"
