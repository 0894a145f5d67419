#!/usr/bin/env bash
# Runs one libFuzzer target over its seed corpus for a bounded number of inputs:
#   run-fuzz-target.sh PROGRAM SEED_FOLDER RUNS [DICTIONARY]
# New inputs go to a folder of this run, never into the committed corpus. A finding stops the
# run with the input saved in the current folder (crash-*, timeout-*, oom-*) and fails the test.
set -euo pipefail
program=$1 seeds=$2 runs=$3 dict=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(-runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)
if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
"$program" "${args[@]}" "$work" "$seeds"
