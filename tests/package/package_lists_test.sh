#!/usr/bin/env bash
# `make run` installs the core and Linux package lists only: no Wine, no i386 or arm64 package, no
# MinGW, no clang, no emulator; `make test` installs every list, the packaging tools included.
#
# Usage: package_lists_test.sh SOURCE_DIR
set -euo pipefail
deps="$1/scripts/install-deps.sh"
fail() {
  echo "package lists: $*" >&2
  exit 1
}
run_lists=$(sed -n 's/^run: PACKAGE_LISTS = //p' "$1/Makefile")
[[ -n $run_lists ]] || fail "the Makefile names no package lists for make run"
# shellcheck disable=SC2086  # the lists are words
run=$(bash "$deps" --print $run_lists)
unwanted=$(grep -E '^(wine|clang|libclang|g\+\+-mingw|mingw|g\+\+-aarch64|qemu)|:(i386|arm64)$' <<<"$run" || true)
[[ -z $unwanted ]] || fail "make run would install: $(echo $unwanted)"
for needed in g++ cmake libfltk1.3-dev libx11-dev libxext-dev xvfb python3; do
  grep -qxF "$needed" <<<"$run" || fail "make run would not install $needed"
done
everything=$(bash "$deps" --print)
for needed in wine32:i386 g++-mingw-w64-i686-posix clang lintian appstream icoutils python3-pil \
  g++-aarch64-linux-gnu qemu-user libfltk1.3-dev:arm64 libgtest-dev:arm64; do
  grep -qxF "$needed" <<<"$everything" || fail "make test would not install $needed"
done
echo "package lists: make run installs $(wc -l <<<"$run") packages, make test $(wc -l <<<"$everything")"
