#!/usr/bin/env bash
# Builds the program, writes the demo data and starts the game on it.
# With no display (or VARKHOLLOW_HEADLESS=1) it runs headless and exits.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF -DVK_BENCH=OFF >/dev/null
cmake --build build/release
./build/release/tools/vkgen demo data
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export VARKHOLLOW_HEADLESS=1
fi
if [ -n "${VARKHOLLOW_HEADLESS:-}" ] && [ "$VARKHOLLOW_HEADLESS" != 0 ]; then
  # Nobody sits at a run without a display: the demo road plays the menus of
  # a first run (settings of its own, a new player) to the first level, whose
  # frames are written as SHOT0000.PCX on.
  export VARKHOLLOW_INPUT=$PWD/data/road.txt VARKHOLLOW_SETTINGS=$PWD/data/road-settings.ini
  rm -rf data/player/Ann "$VARKHOLLOW_SETTINGS" data/SHOT*.PCX
  set -- -record "$@"
fi
cd data
exec ../build/release/varkhollow "$@"
