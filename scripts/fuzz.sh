#!/usr/bin/env bash
# Fuzzes the picture reader and the drawing of what it reads, with libFuzzer, AddressSanitizer
# (leaks included) and UndefinedBehaviorSanitizer, starting from the seed corpus that the test
# picture writer makes. Any crash, hang (over 5 s on one input), leak, report or memory use over
# 512 MiB fails; the input that caused it is left in BUILD_DIR/artifacts.
#
# Usage: scripts/fuzz.sh [SECONDS] [JOBS] [BUILD_DIR]   (defaults 60, 1, build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
fuzz_jobs=${2:-1}
build=${3:-$root/build-fuzz}

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$instrument" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUENLA_BACKEND=none -DQUENLA_HARDENING=OFF -DQUENLA_BUILD_TESTS=OFF \
    -DQUENLA_BUILD_BENCH=OFF -DQUENLA_BUILD_FUZZ=ON
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target quenla_bitmap_fuzzer quenla_fuzz_seeds

# The seeds are remade each time (the writer may have learnt new kinds); the corpus grows.
rm -rf "$build/seeds"
"$build/fuzz/quenla_fuzz_seeds" "$build/seeds"
mkdir -p "$build/corpus" "$build/artifacts"

# A small quarantine: freed pictures of up to 256 MiB must not count against the RSS limit.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
options=(-max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=5
         -max_len=16384 -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if ((fuzz_jobs > 1)); then
  options+=(-fork="$fuzz_jobs")
fi
log=$build/fuzz.log
echo "fuzzing the picture reader for ${seconds}s on $fuzz_jobs process(es); log in $log"
set +e
"$build/fuzz/quenla_bitmap_fuzzer" "${options[@]}" "$build/corpus" "$build/seeds" >"$log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|stat::peak_rss_mb|cov:' "$log" \
  | tail -4 || true
if ((status != 0)); then
  tail -60 "$log"
  echo "fuzzing found a fault; inputs in $build/artifacts"
  exit 1
fi
echo "fuzzing: no fault"
