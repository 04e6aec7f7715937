#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test,
# then builds the fuzz targets with clang and runs each one briefly.
set -euo pipefail
cd "$(dirname "$0")"

# How long each stage took, printed at the end (and on the way out of a failed run).
stage_names=()
stage_seconds=()
stage_name=""
stage_start=$SECONDS
stage() {
  if [ -n "$stage_name" ]; then
    stage_names+=("$stage_name")
    stage_seconds+=($((SECONDS - stage_start)))
  fi
  stage_name=$1
  stage_start=$SECONDS
}
print_stages() {
  stage ""
  echo "stage times:"
  local i
  for i in "${!stage_names[@]}"; do
    printf '  %-34s %4d:%02d\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
  done
  printf '  %-34s %4d:%02d\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
}
trap print_stages EXIT

stage "packages"
./scripts/deps.sh
jobs=$(nproc)
export VARKHOLLOW_HEADLESS=1
# The compiler cache pays back where the tree is built again and again; on a
# machine short of disk (under 20 GB free) it would hold a second copy of every
# object built here, so it is left out.
if [ "$(df -Pk . | awk 'NR == 2 { print $4 }')" -lt $((20 * 1024 * 1024)) ]; then
  export CCACHE_DISABLE=1
fi

# Every include of src/ runs down the floors, except the listed seams.
stage "layers"
python3 scripts/layers.py check

# Every build here treats a warning as an error. Some of g++'s warnings show
# only when it optimises: the program is built once more at -O2 for them.
stage "build: tests (g++, sanitizers)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_BENCH=OFF -DVK_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
stage "build: warnings (g++ -O2)"
cmake -S . -B build/warnings -G Ninja -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF -DVK_BENCH=OFF -DVK_WERROR=ON >/dev/null
cmake --build build/warnings -j "$jobs"
stage "ctest"
(cd build/test && ctest --output-on-failure -j "$jobs" --timeout 900)

# The video streamer's two threads under ThreadSanitizer: its test program alone.
stage "thread sanitizer"
mkdir -p build/tsan
g++ -std=c++20 -fsanitize=thread -g -O1 -DVK_TSAN_STANDALONE -Isrc tests/Video/VrellStreamerTest.cpp \
  src/Video/VrellStreamer.cpp src/Video/VrellLog.cpp src/Platform/platClock.cpp src/Platform/platFile.cpp \
  src/Platform/platDirCache.cpp \
  -lgtest -lgtest_main -pthread -o build/tsan/testVideoStreamer
TSAN_OPTIONS=halt_on_error=1 build/tsan/testVideoStreamer --gtest_brief=1

# The program allows one copy per user and network namespace. Where this
# machine lets a user make a namespace, every run of the program below gets one
# of its own, as ctest's whole-program tests do, so a copy of the game open for
# the same user (someone playing while the tests run) meets none of them.
isolate=()
if tests/runIsolated.sh true 2>/dev/null; then
  isolate=(tests/runIsolated.sh)
fi

# The real SDL window path, on a virtual X display. Leak checking is off here:
# the system's X, dbus and GL libraries keep allocations until exit.
stage "real windows (Xvfb)"
if command -v xvfb-run >/dev/null 2>&1; then
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testWin95 --gtest_filter='stdDisplayXvfbTest.*' --gtest_brief=1
  # The message box's own window on a screen smaller than its text is long.
  "${isolate[@]}" xvfb-run -a -s "-screen 0 1024x768x24" env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testPlatform --gtest_filter='platMessageBoxXvfbTest.*' --gtest_brief=1
  # The Direct3D path through OpenGL (Mesa) against the software frame.
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testRaster --gtest_filter='rendD3DXvfbTest.*' --gtest_brief=1
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testGui --gtest_filter='stdMenuXvfbTest.*:QxGuiSetupXvfbTest.*' --gtest_brief=1
  # The whole program's roads to the first level and through its escape menu in a real window.
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testMain --gtest_brief=1 \
    --gtest_filter='WholeProgramRoadXvfbTest.*:WholeProgramEscapeRoadXvfbTest.*:-*KeepOneWindowSize'
  # The window's size through menus and a level, on a screen larger than the game's picture.
  "${isolate[@]}" xvfb-run -a -s "-screen 0 1024x768x24" env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testMain --gtest_filter='WholeProgramRoadXvfbTest.*KeepOneWindowSize' --gtest_brief=1
  # The demo episode played to the credits.
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testMain --gtest_filter='WholeProgramDemoEpisodeXvfbTest.*' --gtest_brief=1
  # Two players started by the lobby play a deathmatch in the arena, each program on a screen of its own.
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testMain --gtest_filter='WholeProgramArenaMatchXvfbTest.*' --gtest_brief=1
  # Three players started by the lobby meet in the arena, each program on a screen of its own.
  "${isolate[@]}" xvfb-run -a env -u VARKHOLLOW_HEADLESS ASAN_OPTIONS=detect_leaks=0 \
    build/test/tests/testMain --gtest_filter='WholeProgramArenaThreeXvfbTest.*' --gtest_brief=1
fi

# A bounded recorded run of the program on the demo data writes its first
# frame as SHOT0000.PCX: without a display, and on a virtual one. Each runs in a
# namespace of its own where the machine allows one; elsewhere they run one at a
# time, after ctest, under a machine-wide file lock that another checkout's
# recorded runs take too.
# Without the intro video the run goes straight on to the title; the demo
# road script plays a first run's menus to the level.
program_lock=${TMPDIR:-/tmp}/varkhollow-program-$(id -u).lock
record_run() {
  local dir=build/test/record-$1 program=$PWD/build/test/varkhollow tools=$PWD/tests
  local -a guard=(flock -w 600 "$program_lock")
  [ ${#isolate[@]} -gt 0 ] && guard=("$tools/runIsolated.sh")
  rm -rf "$dir" && ./build/test/tools/vkgen demo "$dir" >/dev/null && rm "$dir/video/qxmintro.san"
  (cd "$dir" && shift && VARKHOLLOW_TICKS=40 VARKHOLLOW_INPUT=road.txt VARKHOLLOW_SETTINGS=$PWD/settings.ini \
    ASAN_OPTIONS=detect_leaks=0 \
    "${guard[@]}" "$@" "$program" -record >/dev/null)
  [ -s "$dir/SHOT0000.PCX" ] || { echo "recorded run ($1) wrote no SHOT0000.PCX"; exit 1; }
}
stage "recorded runs"
record_run headless env VARKHOLLOW_HEADLESS=1
if command -v xvfb-run >/dev/null 2>&1; then
  record_run xvfb xvfb-run -a env -u VARKHOLLOW_HEADLESS
fi

if command -v clang++ >/dev/null 2>&1 && ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  stage "build: fuzzers (clang)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_FUZZ=ON \
    -DVK_TESTS=OFF -DVK_BENCH=OFF -DVK_WERROR=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"

  stage "fuzzers"
  seeds=build/fuzz/seeds
  rm -rf "$seeds" && ./build/fuzz/tools/vkgen seeds "$seeds" >/dev/null
  targets=(fuzz/fuzz_*.cpp)
  # Each target runs VK_FUZZ_SECONDS (5) at most, as many at once as there are
  # cores, and all of them together within VK_FUZZ_BUDGET core-seconds (240).
  seconds=$(( ${VK_FUZZ_BUDGET:-240} * jobs / ${#targets[@]} ))
  [ "$seconds" -gt "${VK_FUZZ_SECONDS:-5}" ] && seconds=${VK_FUZZ_SECONDS:-5}
  [ "$seconds" -lt 1 ] && seconds=1
  fuzz_one() {
    local name=$1 corpus=build/fuzz/corpus/$1
    mkdir -p "$corpus"
    [ -d "$seeds/$name" ] && cp -n "$seeds/$name"/* "$corpus"/ 2>/dev/null || true
    # Undefined behaviour aborts like a crash (the fuzz build does not recover);
    # the input that caused it is kept under build/fuzz.
    ASAN_OPTIONS=detect_leaks=1 ./build/fuzz/fuzz/"$name" -max_total_time="$seconds" \
      -print_final_stats=0 -artifact_prefix=build/fuzz/"$name"- "$corpus" 2>build/fuzz/"$name".log \
      || touch build/fuzz/"$name".failed
  }
  rm -f build/fuzz/*.failed
  echo "fuzzing ${#targets[@]} targets, $seconds s each, $jobs at a time"
  for f in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$(basename "$f" .cpp)" &
  done
  wait
  for f in build/fuzz/*.failed; do
    [ -e "$f" ] || continue
    name=$(basename "$f" .failed)
    tail -n 40 build/fuzz/"$name".log
    echo "fuzzer $name failed"
    exit 1
  done

  # The ways the fuzzer runs its work in other processes, with one small target.
  stage "fuzzers: -jobs, -fork, -merge"
  fuzz/runModes.sh build/fuzz/fuzz/fuzz_wav "$seeds/fuzz_wav"
fi
stage ""
echo "all tests passed"
