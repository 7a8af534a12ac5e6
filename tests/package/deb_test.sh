#!/usr/bin/env bash
# Builds the Debian package of a built tree into a scratch folder, unpacks it (dpkg -x) and
# checks it: its name and fields (a game, in Debian's section of games), its dependencies those
# of the libraries the program links for the package's architecture, the layout under /usr with
# the command in /usr/games, a program stripped of its symbols and its compilers' names, the
# compressed manual and changelog, the machine-readable copyright as the one licence file,
# lintian silent even at its informational and pedantic tags (its overrides say why), and the
# unpacked command playing a whole run from / on a virtual display (when the package is this
# machine's architecture: the command cannot start another's program).
#
# Usage: deb_test.sh BUILD_DIR VERSION
test_name=deb
# shellcheck source=tests/support/installed_start.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/installed_start.sh"
build=$1
version=$2
native=$(dpkg --print-architecture)
# The package's architecture: the tree's own when it was cross-built, else this machine's.
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=${arch:-$native}
require_tools "no package check" dpkg-deb dpkg-shlibdeps lintian

# Packed under a umask that would close the folders to others: they are open all the same.
(umask 0027 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") \
  >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/out/quenla_${version}_$arch.deb"
[[ -f $deb ]] || fail "no $(basename "$deb") among: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quenla ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
field Depends | grep -q 'libfltk1.3' || fail "Depends lacks FLTK: $(field Depends)"
field Depends | grep -q 'libx11-6' || fail "Depends lacks Xlib: $(field Depends)"

root="$work/root"
dpkg -x "$deb" "$root"
expected=(
  usr/games/quenla
  usr/libexec/quenla/quenla
  usr/share/quenla/quenla1f.bmp
  usr/share/quenla/quenla2f.bmp
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/man/man6/quenla.6.gz
  usr/share/doc/quenla/copyright
  usr/share/doc/quenla/changelog.gz
  usr/share/lintian/overrides/quenla
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
closed=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $6 }')
[[ -z $closed ]] || fail "folders packed with other modes than rwxr-xr-x: $closed"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $actual == "$wanted" ]] || fail "unexpected files: $(diff <(echo "$wanted") <(echo "$actual"))"

# Each library the program links is found among the package's architecture's, and its package
# (that architecture's, as dpkg knows it) is a dependency.
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
depends=" $(field Depends | sed 's/ *([^)]*)//g; s/,/ /g') "
needed=$(readelf -d "$root/usr/libexec/quenla/quenla" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "the program links no shared library"
for library in $needed; do
  owner=""
  for folder in /lib/$multiarch /usr/lib/$multiarch; do  # dpkg knows each under one of them
    owner=$(dpkg-query -S "$folder/$library" 2>/dev/null | head -1 | cut -d: -f1,2) && break
  done
  [[ -n $owner ]] || fail "no $arch package holds $library (in /usr/lib/$multiarch)"
  [[ $owner == *:"$arch" ]] || fail "$library belongs to $owner, not to an $arch package"
  [[ $depends == *" ${owner%%:*} "* ]] || fail "Depends lacks ${owner%%:*} ($library): $(field Depends)"
done

file -b "$root/usr/libexec/quenla/quenla" | grep -q ', stripped' ||
  fail "the program is not stripped: $(file -b "$root/usr/libexec/quenla/quenla")"
readelf -S --wide "$root/usr/libexec/quenla/quenla" | grep -qF ' .comment ' &&
  fail "the program keeps its .comment section"
for compressed in usr/share/man/man6/quenla.6.gz usr/share/doc/quenla/changelog.gz; do
  gzip -t "$root/$compressed" || fail "$compressed is not gzip"
done
zcat "$root/usr/share/doc/quenla/changelog.gz" | head -1 | grep -qF "quenla ($version)" ||
  fail "the changelog's first entry is not version $version"
head -1 "$root/usr/share/doc/quenla/copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
grep -qxF 'Exec="/usr/games/quenla"' "$root/usr/share/applications/$app_id.desktop" ||
  fail "the entry does not run /usr/games/quenla"
zcat "$root/usr/share/man/man6/quenla.6.gz" | grep -qxF '.I "/usr/games/quenla"' ||
  fail "the manual's FILES does not name /usr/games/quenla"

# Every tag, the informational and pedantic ones too; lintian's own notes (such as running as
# root) are not tags.
findings=$(lintian -I --pedantic "$deb" 2>&1 | grep -E '^[EWIPXC]: ' || true)
[[ -z $findings ]] || fail "lintian: $findings"

if [[ $arch != "$native" ]]; then
  echo "deb: $(basename "$deb") checked; its command runs an $arch program, which this $native" \
    "machine cannot start without an emulator: no whole run"
  exit 0
fi
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")
[[ $wm_class == "$app_id" ]] || fail "the entry's StartupWMClass is \"$wm_class\""
installed_run "$root/usr/share/quenla" "$wm_class" / "$root/usr/games/quenla"
echo "deb: $(basename "$deb") checked"
