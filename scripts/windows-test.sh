#!/usr/bin/env bash
# The Windows program's tests under Wine, on an X server of their own: the unit tests as a 32-bit
# Windows program, then the end-to-end tests, whose reference is the native build's off-screen
# renderer. Usage: windows-test.sh NATIVE_BUILD WIN32_BUILD. Nothing is skipped: a missing tool
# fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath -m "${1:-build}")
build=$(realpath -m "${2:-build-win32}")

fail() {
  echo "windows-test: $*" >&2
  exit 1
}
for tool in wine wineserver wineboot Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing: the Windows tests cannot run (make deps)"
done
[[ $(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null) == "install ok installed" ]] ||
  fail "wine32:i386 is missing: 32-bit Windows programs cannot run (make deps)"
for file in "$build/quenla.exe" "$build/quenla_unit_tests.exe" "$build/quenla_wine_probe.exe" \
  "$native/tests/quenla_render_offscreen"; do
  [[ -f $file ]] || fail "$file is missing (build both trees first)"
done

export WINEPREFIX=$build/wineprefix WINEARCH=win32 WINEDEBUG=-all
# No .NET or HTML engine: their installers would ask for downloads at the first start.
export WINEDLLOVERRIDES="mscoree,mshtml="

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>"$build/xvfb.log" &
xvfb_pid=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file" "$build/wine-session.env"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $build/xvfb.log)"
  sleep 0.1
done
[[ -s $display_file ]] || fail "Xvfb gave no display"
export DISPLAY=:$(head -n 1 "$display_file")

# One Wine server for every program of this script: starting Wine is the slow part.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "windows-test: creating the Wine prefix $WINEPREFIX"
  wineboot -i >"$build/wineboot.log" 2>&1 || fail "wineboot failed (see $build/wineboot.log)"
fi
wineserver -p || true  # already running after wineboot: it stays for the next program anyway

echo "windows-test: unit tests under Wine"
(cd "$build" && wine ./quenla_unit_tests.exe --gtest_brief=1) ||
  fail "unit tests under Wine failed"

echo "windows-test: end-to-end tests under Wine"
# The session the end-to-end tests join (tests/e2e/quenla_e2e/wine.py).
for name in DISPLAY WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES; do
  printf 'export %s=%q\n' "$name" "${!name}"
done >"$build/wine-session.env"
ctest --test-dir "$build" -L e2e --output-on-failure || fail "end-to-end tests under Wine failed"
