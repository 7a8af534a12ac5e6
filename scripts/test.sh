#!/usr/bin/env bash
# Runs every test of a configured, built tree.
set -euo pipefail
build=${1:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# The same tests and whole runs under the sanitizers, then the picture reader under the fuzzer.
bash "$(dirname "$0")/sanitize.sh"
bash "$(dirname "$0")/fuzz.sh" "${FUZZ_SECONDS:-60}"
