#!/usr/bin/env bash
# A frame of the Windows program under Wine against the least a Win32 frame can do
# (tests/wine/window_frame_floor.cpp), on one X server of their own, with the X server, the Wine
# server and both programs pinned to one CPU: unpinned, waking the Wine server on another CPU
# costs more than the frame itself and no ratio is stable. The two programs take turns, round
# after round (in alternating order), each round a whole run of both sweeps with the pacing count
# between frames; each round's figure is its median frame. Prints every round, then the median of
# the rounds and their range, and the ratio of our frame to the floor. The ratio is also given with
# each program's frame counted in its own pacing count's time (the same empty count, timed in
# place in the same run): a processor slowed for a whole run by what shares it on the host slows
# the count too, and that ratio keeps to the programs' own difference. Last, the two frames in turns
# in one process on the program's main window (tests/wine/window_frame_pair.cpp), PAIR_ROUNDS
# rounds (3): the steadiest figure where whatever shares the processor comes and goes.
# Usage: windows-bench.sh [WIN32_BUILD] [ROUNDS]; BENCH_CPU picks the CPU (the machine's last).
set -euo pipefail
build=$(realpath -m "${1:-build-win32}")
rounds=${2:-9}
cpu=${BENCH_CPU:-$(($(getconf _NPROCESSORS_ONLN) - 1))}
floor_exe=$build/quenla_window_floor.exe
# QUENLA_FRAME_BENCH times another build's frame benchmark against the same floor.
frame_exe=${QUENLA_FRAME_BENCH:-$build/quenla_window_bench.exe}
# QUENLA_FRAME_PAIR likewise for the frames in turns (none: left out).
pair_exe=${QUENLA_FRAME_PAIR-$build/quenla_window_pair.exe}
pair_rounds=${PAIR_ROUNDS:-3}
[[ -f $build/application_names.sh ]] || { echo "windows-bench: $build is not configured (make windows first)" >&2; exit 1; }
source "$build/application_names.sh"
pictures=("${quenla_pictures[@]/#/$build/}")
for file in "$floor_exe" "$frame_exe" ${pair_exe:+"$pair_exe"} "${pictures[@]}"; do
  [[ -f $file ]] || { echo "windows-bench: $file is missing (make windows first)" >&2; exit 1; }
done
# A prefix of its own: the Wine server it pins and stops is not the tests'.
export WINEPREFIX=$build/wineprefix-bench WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
pinned() { taskset -c "$cpu" "$@"; }

folder=$(mktemp -d)
# A home of its own, never the host's: Wine links the prefix's user folders into it.
home=$(bash "$(dirname "$0")/../tests/wine/wine-home.sh" "$folder/home" "$WINEPREFIX")
eval "$home"
display_file=$folder/display
taskset -c "$cpu" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>"$folder/xvfb.log" &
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
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "windows-bench: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $display_file ]] || { echo "windows-bench: Xvfb gave no display" >&2; exit 1; }
display=$(head -n 1 "$display_file")
export DISPLAY=:$display
cp "${pictures[@]}" "$folder/"
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
# The Wine server of this prefix, started afresh on the benchmark's CPU.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
pinned wineserver -p </dev/null >/dev/null 2>&1

cd "$folder"
# A figure by name; for the frame, earlier builds' "median N us" too.
figure() {
  local value
  value=$(sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2" | head -n 1)
  [[ -n $value || $1 != frame_us ]] || value=$(sed -n 's/.*, median \([0-9.]*\) us.*/\1/p' <<<"$2")
  echo "$value"
}
floors=() frames=() ratios=() ratios_in_counts=()
for round in $(seq "$rounds"); do
  if ((round % 2)); then order="floor frame"; else order="frame floor"; fi
  for which in $order; do
    if [[ $which == floor ]]; then
      floor_out=$(pinned wine "$floor_exe" 1 | tr -d '\r')
    else
      frame_out=$(pinned wine "$frame_exe" 1 | tr -d '\r')
    fi
  done
  floor=$(figure frame_us "$floor_out")
  frame=$(figure frame_us "$frame_out")
  count=$(figure count_us "$frame_out")
  floor_count=$(figure count_us "$floor_out")
  [[ -n $floor && -n $frame ]] || { echo "windows-bench: no figures in round $round" >&2
    echo "$floor_out" "$frame_out" >&2; exit 1; }
  ratio=$(awk -v f="$frame" -v b="$floor" 'BEGIN { printf "%.3f", f / b }')
  # Earlier builds' frame benchmarks may not time the count: no ratio in counts then.
  in_counts=$(awk -v f="$frame" -v c="$count" -v b="$floor" -v d="$floor_count" \
    'BEGIN { if (c > 0 && d > 0) printf "%.3f", (f / c) / (b / d) }')
  printf 'round %d: floor %7.1f us, our frame %7.1f us, ratio %s  (counts in place: %s, %s us; ratio in counts %s)\n' \
    "$round" "$floor" "$frame" "$ratio" "$floor_count" "${count:-?}" "${in_counts:-?}"
  floors+=("$floor") frames+=("$frame") ratios+=("$ratio")
  [[ -z $in_counts ]] || ratios_in_counts+=("$in_counts")
done
summary() {
  printf '%s\n' "${@:2}" | sort -g |
    awk -v what="$1" '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-30s median %8.3f  (range %.3f-%.3f over %d rounds)\n", what, m, v[1], v[NR], NR }'
}
echo "CPU $cpu for Xvfb, the Wine server and both programs; per round, each program's median frame"
summary "Win32 floor frame (us):" "${floors[@]}"
summary "our frame (us):" "${frames[@]}"
summary "our frame / floor:" "${ratios[@]}"
((${#ratios_in_counts[@]} == 0)) || summary "the same, in counts:" "${ratios_in_counts[@]}"
if [[ -n $pair_exe ]]; then
  echo "our frame and the floor in turns, frame by frame in one process ($pair_rounds rounds):"
  pinned wine "$pair_exe" "$pair_rounds" | tr -d '\r' | sed -n 's/  pair_[a-z_]*=.*//p' | tail -n 3
fi
