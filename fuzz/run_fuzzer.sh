#!/usr/bin/env bash
# Fuzzes the picture reader and the drawing of what it reads for SECONDS on JOBS processes,
# starting from a freshly written seed corpus (the writer may have learnt new kinds); the corpus
# grows in WORK_DIR/corpus. Any crash, hang (over 5 s on one input), leak, report or memory use
# over 512 MiB fails; the input that caused it is left in WORK_DIR/artifacts.
#
#   run_fuzzer.sh FUZZER SEED_WRITER WORK_DIR SECONDS JOBS
set -euo pipefail
fuzzer=$1 seed_writer=$2 work=$3 seconds=$4 jobs=$5
rm -rf "$work/seeds"
"$seed_writer" "$work/seeds"
mkdir -p "$work/corpus" "$work/artifacts"

options=(-max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=5
         -max_len=16384 -print_final_stats=1 -artifact_prefix="$work/artifacts/")
if ((jobs > 1)); then
  options+=(-fork="$jobs")
fi
log=$work/fuzz.log
echo "fuzzing the picture reader for ${seconds}s on $jobs process(es); log in $log"
set +e
"$fuzzer" "${options[@]}" "$work/corpus" "$work/seeds" >"$log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units|stat::peak_rss_mb|cov:' "$log" |
  tail -4 || true
if ((status != 0)); then
  tail -60 "$log"
  echo "fuzzing found a fault; inputs in $work/artifacts"
  exit 1
fi
echo "fuzzing: no fault"
