#!/usr/bin/env bash
# Runs the whole test suite three times in a row on a machine kept busy: ctest
# at twice the core count with one busy process per core beside it. A test
# that leans on real time, sleeps or thread timing fails here. Builds the same
# sanitizer build as ./test.sh first. Not part of ./test.sh.
#   VK_STRESS_RUNS   runs in a row (default 3)
#   VK_STRESS_CORES  cores to load (default: nproc)
#   VK_STRESS_BUILD  build folder (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cores=${VK_STRESS_CORES:-$(nproc)}
runs=${VK_STRESS_RUNS:-3}
build=${VK_STRESS_BUILD:-build/test}
export VARKHOLLOW_HEADLESS=1

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$cores"

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${busy[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  busy=()
}
trap stop_busy EXIT INT TERM
for ((i = 0; i < cores; i++)); do
  bash -c 'while :; do :; done' &
  busy+=("$!")
done

for ((run = 1; run <= runs; run++)); do
  echo "stress run $run of $runs: ctest -j $((2 * cores)) beside $cores busy processes"
  if ! (cd "$build" && ctest --output-on-failure -j "$((2 * cores))" --timeout 600); then
    echo "stress run $run failed"
    exit 1
  fi
done
echo "all $runs stress runs passed"
