#!/usr/bin/env bash
# Checks the Windows program's two packages, each built twice from the tree: the zip
# (scripts/windows-dist.sh) and the installer (scripts/windows-installer.sh). Each build gives the
# same bytes as the first, and the same manifests beside it; the zip holds one folder with the
# program, its pictures, LICENSE.txt and README.txt, both texts with CRLF line ends, the licence
# the repository's; the installer carries the program's icon and a version naming the product and
# its version.
#
# Usage: packages_test.sh WIN32_BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
skipped=77
python=${QUENLA_PYTHON:-/usr/bin/python3}

fail() {
  echo "windows packages: $*" >&2
  exit 1
}
[[ -f $build/quenla.exe ]] || { echo "no Windows build at $build"; exit $skipped; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One time for every build here: a commit made meanwhile must not make two builds differ.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 0)}
export SOURCE_DATE_EPOCH

# The zip: two builds a moment apart, in two places.
for n in 1 2; do
  bash "$source/scripts/windows-dist.sh" "$build" "$work/zip$n/quenla.zip" >/dev/null
done
cmp -s "$work/zip1/quenla.zip" "$work/zip2/quenla.zip" || fail "two zips of one tree differ"
diff -r "$work/zip1/scoop" "$work/zip2/scoop" >&2 || fail "two zips' Scoop manifests differ"
"$python" - "$work/zip1/quenla.zip" "$source/LICENSE" "quenla-$version" <<'PY' || fail "the zip"
import sys, zipfile
archive, licence, folder = sys.argv[1:]
names = ["quenla.exe", "quenla1f.bmp", "quenla2f.bmp", "LICENSE.txt", "README.txt"]
with zipfile.ZipFile(archive) as z:
    assert z.namelist() == [folder + "/"] + [folder + "/" + n for n in names], z.namelist()
    texts = {n: z.read(folder + "/" + n) for n in ("LICENSE.txt", "README.txt")}
for name, text in texts.items():
    assert text.count(b"\n") == text.count(b"\r\n") > 0, name + " has a line end without CR"
with open(licence, "rb") as f:
    assert texts["LICENSE.txt"] == f.read().replace(b"\n", b"\r\n"), "LICENSE.txt is not LICENSE"
PY

command -v makensis >/dev/null || { echo "makensis is not installed (nsis)"; exit $skipped; }
for n in 1 2; do
  bash "$source/scripts/windows-installer.sh" "$build" "$work/setup$n/quenla-setup.exe" >/dev/null
done
setup=$work/setup1/quenla-setup.exe
cmp -s "$setup" "$work/setup2/quenla-setup.exe" || fail "two installers of one tree differ"
diff -r "$work/setup1/winget" "$work/setup2/winget" >&2 || fail "two installers' winget manifests differ"
command -v wrestool >/dev/null || { echo "wrestool is not installed (icoutils)"; exit $skipped; }
strings=$(wrestool -x --raw -t16 "$setup" | iconv -f UTF-16LE -t UTF-8 | tr -c '[:print:]' '\n')
for pair in "ProductName Quenla" "ProductVersion $version" "FileVersion $version"; do
  key=${pair%% *}
  value=${pair#* }
  grep -A3 -xF "$key" <<<"$strings" | grep -qxF "$value" || fail "installer VERSIONINFO: no $key \"$value\""
done
# The icon's images, whatever the order and offsets the resource gives them.
wrestool -x -t14 "$setup" >"$work/setup.ico"
"$python" - "$work/setup.ico" "$source/assets/icons/quenla.ico" <<'PY' || fail "the installer's icon is not the program's"
import struct, sys
def images(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    found = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        found.append(data[offset:offset + size])
    return sorted(found)
assert images(sys.argv[1]) == images(sys.argv[2])
PY
echo "windows packages: the zip and the installer ($(stat -c %s "$setup") bytes) checked; builds agree"
