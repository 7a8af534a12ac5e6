#!/usr/bin/env bash
# Runs the benchmarks of a built tree, pinned: the benchmarks on one CPU, the virtual display's
# server on another (BENCH_CPU and BENCH_SERVER_CPU; by default the machine's last two), so that
# neither waits for the other's processor nor moves between processors.
# Usage: bench.sh [BUILD] [ROUNDS] [FRAMES PER ROUND]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
frames=${3:-1000}
cpus=$(getconf _NPROCESSORS_ONLN)
bench_cpu=${BENCH_CPU:-$((cpus > 1 ? cpus - 2 : 0))}
server_cpu=${BENCH_SERVER_CPU:-$((cpus - 1))}
echo "benchmarks on CPU $bench_cpu, the display server on CPU $server_cpu"
# Each benchmark in rounds: their median, lowest and highest (the mean and spread left out).
taskset -c "$bench_cpu" "$build/bench/quenla_bench_core" | grep -vE "_(mean|stddev|cv) "
# A frame on a real X window, on a virtual display of its own, beside the synchronous floor.
if [[ -x "$build/bench/quenla_bench_x11" ]]; then
  taskset -c "$server_cpu" xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
    taskset -c "$bench_cpu" "$build/bench/quenla_bench_x11" "$rounds" "$frames"
fi
