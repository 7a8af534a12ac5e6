#!/usr/bin/env bash
# Builds the core, its off-screen window and the unit tests with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer, runs the unit tests, then plays whole runs on an
# off-screen window: to their end (test pictures that enlarge and shrink, then the bundled ones)
# and one stopped by a missing picture. Any report fails.
#
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
jobs=${JOBS:-$(nproc)}

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
    -DQUENLA_BACKEND=none -DQUENLA_HARDENING=OFF -DQUENLA_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"

# Every report is fatal, and names its line.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=report_objects=1

ctest --test-dir "$build" --output-on-failure -j "$jobs"

renderer=$build/tests/quenla_render_offscreen
pictures=$build/tests/hardening/quenla_write_run_pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "sanitized whole run, both pictures present"
"$pictures" "$work"
(cd "$work" && "$renderer" full.ppm)

if [[ -f $root/assets/quenla1f.bmp && -f $root/assets/quenla2f.bmp ]]; then
  echo "sanitized whole run, the bundled pictures"
  mkdir "$work/bundled"
  cp "$root/assets/quenla1f.bmp" "$root/assets/quenla2f.bmp" "$work/bundled/"
  (cd "$work/bundled" && "$renderer" bundled.ppm)
fi

echo "sanitized whole run, second picture missing"
rm "$work/quenla2f.bmp"
set +e
message=$(cd "$work" && "$renderer" stopped.ppm)
status=$?
set -e
expected="Impossible d'ouvrir le fichier quenla2f.bmp."
if [[ $status -ne 3 || $message != "$expected" ]]; then
  echo "expected exit 3 and \"$expected\", got exit $status and \"$message\""
  exit 1
fi
echo "sanitizers: no report"
