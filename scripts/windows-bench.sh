#!/usr/bin/env bash
# A frame's work on the real main window, the Linux program's beside the Windows program's under
# Wine, on one X server of their own: the same benchmark source built for each, every frame of a
# run with the pacing count between frames. Usage: windows-bench.sh NATIVE_BUILD WIN32_BUILD [RUNS]
set -euo pipefail
native=$(realpath -m "${1:-build}")
build=$(realpath -m "${2:-build-win32}")
runs=${3:-1}
for file in "$native/quenla_window_bench" "$build/quenla_window_bench.exe" \
  "$build/quenla1f.bmp" "$build/quenla2f.bmp"; do
  [[ -f $file ]] || { echo "windows-bench: $file is missing (build both trees first)" >&2; exit 1; }
done
export WINEPREFIX=$build/wineprefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

folder=$(mktemp -d)
display_file=$folder/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>"$folder/xvfb.log" &
xvfb_pid=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$display_file")
cp "$build/quenla1f.bmp" "$build/quenla2f.bmp" "$folder/"
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
wineserver -p || true

cd "$folder"
linux=$("$native/quenla_window_bench" "$runs")
windows=$(wine "$build/quenla_window_bench.exe" "$runs" | tr -d '\r')
echo "Linux program:             $linux"
echo "Windows program (Wine):    $windows"
mean() { sed -n 's/.*: mean \([0-9.]*\) us.*/\1/p' <<<"$1"; }
awk -v l="$(mean "$linux")" -v w="$(mean "$windows")" \
  'BEGIN { printf "Windows / Linux per frame: %.2f\n", w / l }'
