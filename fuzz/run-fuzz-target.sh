#!/usr/bin/env bash
# Runs one fuzz target: first every input of its seed corpus (the inputs that
# once made it fail included), then new inputs until SECONDS have passed or
# the number of runs is reached. New inputs and failing ones go to WORK,
# never into the checked-in corpus; WORK/summary.txt gives the count.
#
# Usage: run-fuzz-target.sh TARGET SEEDS WORK SECONDS
# Set by `make fuzz`: FUZZ_SECONDS replaces SECONDS; FUZZ_RUNS bounds the
# number of runs (unbounded otherwise); FUZZ_JOBS runs that many processes
# side by side, each with its share of the runs.
set -euo pipefail
target=$1 seeds=$2 work=$3
seconds=${FUZZ_SECONDS:-$4}
runs=${FUZZ_RUNS:--1}
jobs=${FUZZ_JOBS:-1}
name=$(basename "$target")

rm -f "$work"/fuzz-*.log
mkdir -p "$work/corpus" "$work/artifacts"
touch "$work/started"
# The file engine's target writes real files, each flushed to disk: in memory
# that costs nothing, so it runs as fast as the others.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$work/artifacts/")
if [ "$jobs" -gt 1 ]; then
  [ "$runs" -ge 0 ] && runs=$(( (runs + jobs - 1) / jobs ))
  options+=(-jobs="$jobs" -workers="$jobs")
fi
options+=(-runs="$runs")

start=$(date +%s)
status=0
# Side by side, each job logs to fuzz-<n>.log in the folder it is started in.
(cd "$work" && exec "$target" "${options[@]}" "$work/corpus" "$seeds") >"$work/log.txt" 2>&1 ||
  status=$?
logs=("$work/log.txt")
[ "$jobs" -gt 1 ] && logs=("$work"/fuzz-*.log)
executed=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' |
           awk '{ total += $1 } END { print total + 0 }')
failed=$(find "$work/artifacts" -type f -newer "$work/started" | wc -l)
elapsed=$(( $(date +%s) - start ))
if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
  tail -n 60 "${logs[@]}" >&2
  echo "$name: FAILED after $executed executions; the inputs are in $work/artifacts/" |
    tee "$work/summary.txt" >&2
  exit 1
fi
echo "$name: $executed executions in $elapsed s ($jobs process(es)), no failure" |
  tee "$work/summary.txt"
