#!/usr/bin/env bash
# Each make target installs only the package lists it needs, read from what `make -n TARGET`
# would run: `make build` and `make run` no Wine, no i386 package, no MinGW, no clang, nothing of
# ARM64; `make windows` no FLTK; `make deb` the packaging tools but nothing of Windows; `make
# arm64` the cross compiler, the :arm64 libraries and qemu; `make web` Emscripten, node and
# Chromium, nothing of Windows, FLTK or ARM64; `make preview` and `make web-bench` both programs'
# lists, nothing of Windows; `make test` every list. What a tree's configure looks for comes
# with the target that configures it (the X resource probe's libxres-dev with `make build`,
# dpkg-architecture with `make arm64`); `make fresh-test` installs only what makes a fresh root.
#
# Usage: package_lists_test.sh SOURCE_DIR
set -euo pipefail
source=$1
deps="$source/scripts/install-deps.sh"
fail() {
  echo "package lists: $*" >&2
  exit 1
}

# The packages `make TARGET` would install: the union of its install-deps.sh steps' lists.
installs() {
  local steps lists
  steps=$(make --no-print-directory -n -C "$source" "$1" | grep 'scripts/install-deps\.sh') ||
    fail "make $1 installs nothing"
  while read -r lists; do
    # shellcheck disable=SC2086  # the lists are words
    bash "$deps" --print $lists
  done < <(sed 's/.*scripts\/install-deps\.sh//' <<<"$steps") | sort -u
}

windows_only='^(wine|g\+\+-mingw|mingw|googletest$)|:i386$'
# The web tree builds GoogleTest from Debian's sources too.
wine_or_mingw='^(wine|g\+\+-mingw|mingw)|:i386$'
fltk='^libfltk'
clang='^(clang|libclang)'
arm64_only='^(g\+\+-aarch64|qemu)|:arm64$'
# target; packages it must install; a pattern no package it installs may match
while IFS=';' read -r target needed unwanted; do
  [[ -n $target ]] || continue
  got=$(installs "$target")
  for package in $needed; do
    grep -qxF "$package" <<<"$got" || fail "make $target would not install $package"
  done
  bad=$(grep -E "$unwanted" <<<"$got" || true)
  [[ -z $bad ]] || fail "make $target would install: $(tr "\n" " " <<<"$bad")"
  echo "package lists: make $target installs $(wc -l <<<"$got") packages"
done <<EOF
build;g++ cmake ninja-build libfltk1.3-dev libx11-dev libxext-dev libxres-dev xvfb python3;$windows_only|$clang|$arm64_only
run;g++ cmake libfltk1.3-dev xvfb;$windows_only|$clang|$arm64_only
preview;libfltk1.3-dev xvfb openbox python3-pil emscripten chromium chromium-driver python3-selenium;$wine_or_mingw|$clang|$arm64_only
windows;cmake ninja-build g++-mingw-w64-i686-posix wine wine32:i386 zip;$fltk|$clang|$arm64_only
installer;nsis g++-mingw-w64-i686-posix wine32:i386;$fltk|$clang|$arm64_only
deb;libfltk1.3-dev dpkg-dev lintian;$windows_only|$clang|$arm64_only
sanitize;cmake ninja-build clang libclang-rt-14-dev file man-db appstream python3-pil python3-numpy;$windows_only|$fltk|$arm64_only
fuzz;cmake ninja-build clang libclang-rt-14-dev;$windows_only|$fltk|$arm64_only|^python3
arm64;cmake ninja-build g++-aarch64-linux-gnu qemu-user dpkg-dev libfltk1.3-dev:arm64 libxres-dev:arm64 libgtest-dev:arm64;$windows_only|$clang
deb-arm64;g++-aarch64-linux-gnu libfltk1.3-dev:arm64 dpkg-dev lintian;$windows_only|$clang
fresh-test;mmdebstrap iproute2 file python3;$windows_only|$fltk|$clang|$arm64_only
web;cmake ninja-build emscripten nodejs googletest chromium chromium-driver python3-selenium;$wine_or_mingw|$fltk|$clang|$arm64_only
serve;emscripten nodejs;$wine_or_mingw|$fltk|$clang|$arm64_only
web-bench;emscripten chromium chromium-driver python3-selenium libfltk1.3-dev xvfb;$wine_or_mingw|$clang|$arm64_only
EOF

everything=$(bash "$deps" --print)
[[ $(installs test) == "$everything" ]] || fail "make test does not install every list"
for needed in wine32:i386 g++-mingw-w64-i686-posix nsis clang lintian appstream icoutils python3-pil \
  g++-aarch64-linux-gnu qemu-user libfltk1.3-dev:arm64 mmdebstrap iproute2 emscripten chromium-driver; do
  grep -qxF "$needed" <<<"$everything" || fail "make test would not install $needed"
done
echo "package lists: make test installs all $(wc -l <<<"$everything") packages"
