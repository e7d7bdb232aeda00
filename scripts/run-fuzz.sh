#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS on its corpus, up to JOBS at a time.
# The seeds of fuzz/corpus/<target>/ stay as they are: what a run adds goes to
# BUILD/corpus/<target>/, crashes to BUILD/crashes/. Prints inputs run per target.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
jobs=${3:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/crashes"
run_one() {
  local name=$1 out="$build/corpus/$1" log="$build/fuzz-$1.log"
  mkdir -p "$out"
  if "$build/bin/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/crashes/$name-" "$out" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    printf '%-16s %12s inputs in %ss\n' "$name" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" "$seconds"
  else
    echo "fuzz_$name FOUND A FAULT (log $log):"; tail -n 40 "$log"; return 1
  fi
}
export -f run_one
export build seconds root
ls "$root/fuzz/corpus" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
