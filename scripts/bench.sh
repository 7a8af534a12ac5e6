#!/usr/bin/env bash
# Runs the benchmarks of a built tree.
set -euo pipefail
build=${1:-build}
"$build/bench/quenla_bench_core"
# A frame on a real X window, on a virtual display of its own, beside the display's floor.
if [[ -x "$build/bench/quenla_bench_x11" ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" "$build/bench/quenla_bench_x11"
fi
