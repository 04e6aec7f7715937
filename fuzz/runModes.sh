#!/usr/bin/env bash
# Runs a fuzz target the ways the fuzzer hands its work to other processes
# (-jobs, -fork, -merge) and checks how each ends: the process that starts the
# others runs no input, so it checks no aim and ends as its jobs did, and it
# leaves the jobs' logs where it was started; a job over a corpus that misses
# an aim still fails, as a plain run does.
# Usage: fuzz/runModes.sh TARGET SEEDS, where TARGET is a built fuzz_wav (whose
# one aim, a parsed header, no one-byte file reaches) and SEEDS its seeds.
# The runs are apart from each other and run at once: a fork run alone takes
# seconds, as the fuzzer gives its first jobs a second each.
set -euo pipefail
target=$(realpath "$1")
seeds=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
aimMissed="the corpus never reached"

# run NAME EXPECTED CORPUS FLAG...: runs the target in the folder NAME over a
# copy of CORPUS (seeds, or one byte), and fails unless it exits EXPECTED.
run() {
  local name=$1 expected=$2 corpus=$3 status=0
  shift 3
  mkdir -p "$work/$name/corpus"
  cd "$work/$name"
  if [ "$corpus" = seeds ]; then cp "$seeds"/* corpus/; else printf x >corpus/x; fi
  "$target" -seed=1 "$@" corpus >out 2>&1 || status=$?
  [ "$status" -eq "$expected" ] || fail "$name" "exited $status, not $expected"
}

# expect NAME FILE PATTERN: fails unless FILE (in the folder NAME) holds PATTERN.
expect() {
  grep -q -- "$3" "$work/$1/$2" 2>/dev/null || fail "$1" "left no $2 holding '$3'"
}

fail() {
  tail -n 30 "$work/$1/out"
  echo "fuzz run modes: $1 $2"
  exit 1
}

case_plain_missed() {
  run plain-missed 1 byte -runs=100
  expect plain-missed out "$aimMissed"
}

case_jobs() {
  run jobs 0 seeds -jobs=2 -workers=2 -runs=2000
  expect jobs fuzz-0.log "Done 2000 runs"
  expect jobs fuzz-1.log "Done 2000 runs"
}

case_jobs_missed() {
  run jobs-missed 1 byte -jobs=2 -workers=2 -runs=100
  expect jobs-missed fuzz-0.log "$aimMissed"
  expect jobs-missed fuzz-1.log "$aimMissed"
}

case_fork() {
  run fork 0 seeds -fork=2 -runs=2000
}

case_merge() {
  mkdir -p "$work/merge/merged"
  run merge 0 seeds -merge=1 "$work/merge/merged"
  [ -n "$(ls "$work/merge/merged")" ] || fail merge "kept no input"
}

pids=()
case_plain_missed & pids+=($!)
case_jobs & pids+=($!)
case_jobs_missed & pids+=($!)
case_fork & pids+=($!)
case_merge & pids+=($!)
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
