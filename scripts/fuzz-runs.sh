#!/usr/bin/env bash
# Runs one fuzz target of BUILD for RUNS inputs in all, split over WORKERS processes with
# seeds of their own, on its corpus (what they add goes to BUILD/corpus/<target>/), and
# prints the inputs run, the time taken and any fault found.
#   scripts/fuzz-runs.sh BUILD TARGET RUNS WORKERS [libFuzzer flags...]
# FUZZ_LOG_TAG names the logs of a run beside another run of the same target, whose
# workers FUZZ_SEED_BASE gives other seeds.
set -euo pipefail
build=${1:?build folder}
target=${2:?target}
runs=${3:?runs}
workers=${4:?workers}
shift 4
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/corpus/$target"
mkdir -p "$out" "$build/crashes"
start=$(date +%s)
pids=()
for i in $(seq "$workers"); do
  "$build/bin/fuzz_$target" -runs=$((runs / workers)) -seed="$((${FUZZ_SEED_BASE:-0} + i))" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$target-" "$@" "$out" "$root/fuzz/corpus/$target" \
    >"$build/fuzz-$target${FUZZ_LOG_TAG:-}-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
total=0
for i in $(seq "$workers"); do
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$target${FUZZ_LOG_TAG:-}-$i.log")
  total=$((total + ${n:-0}))
done
printf '%-16s %12s inputs in %ss on %s workers\n' "$target" "$total" "$(($(date +%s) - start))" "$workers"
if [ "$failed" -ne 0 ]; then
  echo "fuzz_$target FOUND A FAULT:"; grep -l -E 'ERROR|fuzz check failed' "$build"/fuzz-"$target${FUZZ_LOG_TAG:-}"-*.log
  exit 1
fi
