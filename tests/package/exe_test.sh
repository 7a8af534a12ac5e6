#!/usr/bin/env bash
# Checks the cross-built Windows program's resources and its reproducible bytes: wrestool lists a
# version, the icon and a manifest; the icon is the committed .ico, the manifest declares system
# DPI awareness, asks to run as the invoker and for Common Controls 6; the version names the
# product, its version and the original file name; the PE header has no link time stamp and no
# symbol table, no build path is left in the file, the program is at most 450 KB; and a second
# build of the program in another folder gives the same bytes.
#
# Usage: exe_test.sh WIN32_BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
skipped=77
exe=$build/quenla.exe

fail() {
  echo "windows program: $*" >&2
  exit 1
}
[[ -f $exe ]] || { echo "no Windows build at $exe"; exit $skipped; }
command -v wrestool >/dev/null || { echo "wrestool is not installed (icoutils)"; exit $skipped; }

listing=$(wrestool -l "$exe")
for kind in 'type=version' 'type=icon' 'type=group_icon' '--type=24 '; do
  grep -qF -- "$kind" <<<"$listing" || fail "no $kind resource in: $listing"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool -x -t14 "$exe" >"$work/icon.ico"
ico=$source/assets/icons/quenla.ico
cmp -s -n "$(stat -c %s "$ico")" "$work/icon.ico" "$ico" || fail "the icon is not $ico"
wrestool -x --raw -t24 "$exe" >"$work/manifest.xml"
grep -q '<dpiAwareness[^>]*>system</dpiAwareness>' "$work/manifest.xml" ||
  fail "the manifest does not declare system DPI awareness"
grep -q '<requestedExecutionLevel level="asInvoker"' "$work/manifest.xml" ||
  fail "the manifest does not ask to run as the invoker"
common_controls='<dependentAssembly> <assemblyIdentity type="win32" '
common_controls+='name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
tr -s ' \n' ' ' <"$work/manifest.xml" | grep -qF "$common_controls" ||
  fail "the manifest does not ask for Common Controls 6"
strings=$(wrestool -x --raw -t16 "$exe" | iconv -f UTF-16LE -t UTF-8 | tr -c '[:print:]' '\n')
for pair in "ProductName Quenla" "ProductVersion $version" "FileVersion $version" \
  "OriginalFilename quenla.exe" "FileDescription Quenla et une feuille dans le vent"; do
  key=${pair%% *}
  value=${pair#* }
  grep -A3 -xF "$key" <<<"$strings" | grep -qxF "$value" || fail "VERSIONINFO: no $key \"$value\""
done

# The COFF header follows the "PE\0\0" signature: TimeDateStamp at +8, PointerToSymbolTable at
# +12, NumberOfSymbols at +16.
u32() { od -An -tu4 -j "$1" -N4 "$exe" | tr -d ' '; }
pe=$(u32 60)
[[ $(u32 $((pe + 8))) == 0 ]] || fail "the link time stamp is $(u32 $((pe + 8))), not 0"
[[ $(u32 $((pe + 12))) == 0 && $(u32 $((pe + 16))) == 0 ]] || fail "the program is not stripped"
# The icons are compressed (assets/icon_files.cpp): the whole program stays small.
size_limit=450000
[[ $(stat -c %s "$exe") -le $size_limit ]] ||
  fail "the program is $(stat -c %s "$exe") bytes, more than $size_limit"
for path in "$source" "$(realpath "$build")"; do
  ! grep -qaF "$path" "$exe" || fail "the program holds the build path $path"
done

[[ ${QUENLA_SKIP_REBUILD:-0} == 1 ]] && { echo "windows program: checked (no rebuild)"; exit 0; }
command -v i686-w64-mingw32-g++-posix >/dev/null || { echo "no cross compiler: no rebuild"; exit $skipped; }
# The second tree is made by the first one's generator: the link order, and so the bytes, may
# depend on it.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
again="$work/another build"
cmake -S "$source" -B "$again" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" -DQUENLA_BUILD_BENCH=OFF \
  -DQUENLA_BUILD_TESTS=OFF >"$work/rebuild.log" 2>&1 &&
  cmake --build "$again" -j "${JOBS:-4}" --target quenla >>"$work/rebuild.log" 2>&1 ||
  fail "the second build failed: $(tail -20 "$work/rebuild.log")"
cmp "$exe" "$again/quenla.exe" || fail "a second build in another folder gives other bytes"
echo "windows program: resources checked; a second build gives the same $(stat -c %s "$exe") bytes"
