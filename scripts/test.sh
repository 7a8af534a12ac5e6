#!/usr/bin/env bash
# Runs every test of a configured, built tree.
set -euo pipefail
build=${1:-build}
# The Windows program is cross-built first: the native tests check its executable's header too.
win32_build="$(dirname "$0")/../build-win32"
bash "$(dirname "$0")/windows-build.sh" "$win32_build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Its unit tests and end-to-end tests under Wine.
bash "$(dirname "$0")/windows-test.sh" "$build" "$win32_build"
# The same tests and whole runs under the sanitizers, then the picture reader under the fuzzer.
bash "$(dirname "$0")/sanitize.sh"
bash "$(dirname "$0")/fuzz.sh" "${FUZZ_SECONDS:-60}"
