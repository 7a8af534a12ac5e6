#!/usr/bin/env bash
# Runs the benchmarks of a built tree.
set -euo pipefail
build=${1:-build}
"$build/bench/quenla_bench_core"
