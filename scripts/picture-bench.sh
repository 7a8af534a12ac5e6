#!/usr/bin/env bash
# Whole runs on the off-screen window with hostile picture files of at most 1 MB (huge declared
# sizes, run-length and uncompressed) against the bundled pictures, the cases in turns round after
# round, pinned to one CPU (BENCH_CPU; by default the machine's second-last). Each case's median
# run with its range and its ratio to the bundled run; the goal is at most 2.
# Usage: picture-bench.sh [BUILD] [ROUNDS] [PACING_STEPS] [CASE...]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
shift $(($# > 2 ? 2 : $#))
cpus=$(getconf _NPROCESSORS_ONLN)
bench_cpu=${BENCH_CPU:-$((cpus > 1 ? cpus - 2 : 0))}
echo "whole runs on CPU $bench_cpu"
taskset -c "$bench_cpu" "$build/bench/quenla_bench_picture_runs" "$rounds" "$@"
