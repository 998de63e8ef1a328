#!/usr/bin/env bash
# Runs each libFuzzer target of the fuzzing build in BUILD for SECONDS, on
# its corpus (BUILD/corpus/TARGET) and seeds; what a target finds lands in
# BUILD/findings.
#
#   fuzz/run.sh BUILD SECONDS
set -euo pipefail
build=$1
seconds=$2
for target in decode cli writer split; do
  seeds=fuzz/seeds/$target
  [[ $target == writer || $target == split ]] && seeds=fuzz/seeds/decode
  mkdir -p "$build/corpus/$target" "$build/findings"
  echo "fuzz_$target: ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$build/corpus/$target" "$seeds" 2>&1 |
    grep -E "^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)"
done
