#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target (or those named) for RUNS executions each, one
# after the other, from the seed corpus in fuzz/corpus/<target>/. New inputs collect in
# build/fuzz/work/<target>/ (never in the repository); a finding is written there as crash-*.
# Prints, per target, the executions and the edge coverage libFuzzer reached.
#   fuzz/run.sh [RUNS] [TARGET...]      RUNS defaults to 1000000
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(config_string label_wrap profile_reader retention_name receipt_exports label_exports log_format)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The profile reader writes a file per input: keep it in memory where there is a memory file system.
if [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi

status=0
for target in "${targets[@]}"; do
  work="build/fuzz/work/$target"
  mkdir -p "$work/corpus"
  cp -n "fuzz/corpus/$target/"* "$work/corpus/" 2>/dev/null || true
  log="$work/last-run.log"
  if (cd "$work" && "../../fuzz/fuzz_$target" -runs="$runs" -max_len=1024 -print_final_stats=1 corpus) >"$log" 2>&1; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+')
    echo "$target: $executions executions, $coverage"
  else
    echo "$target: FINDING, see $log"
    status=1
  fi
done
exit $status
