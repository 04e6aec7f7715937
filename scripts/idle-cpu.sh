#!/usr/bin/env bash
# Measures what the program costs while it waits for a person: a bounded run on
# the demo data makes a new player, stays on the main menu, and the CPU time it
# uses over a stretch of wall time is printed as a share of one core. Then it
# is asked to end (SIGTERM) and must exit 0. Not part of ./test.sh: a figure
# for a person to read, not a pass/fail test.
#   usage: scripts/idle-cpu.sh [program]   (default build/release/varkhollow)
#   VK_IDLE_SECONDS  seconds measured (default 5)
#   VK_IDLE_WARMUP   seconds before measuring (default 6: intro, title, form)
#   VK_IDLE_XVFB=1   in a real window under xvfb-run instead of headless
#   VK_IDLE_LEVEL=1  the demo road on into the first level, measured there
# Run it in a network namespace of its own when other copies may be running:
#   unshare -n sh -c 'ip link set lo up; scripts/idle-cpu.sh'
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/release/varkhollow}")
seconds=${VK_IDLE_SECONDS:-5}
warmup=${VK_IDLE_WARMUP:-6}
gen=$(dirname "$program")/tools/vkgen
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$gen" demo "$data" >/dev/null
rm -f "$data/video/qxmintro.san"
# The first run's new-player form, then nothing: the main menu waits. Or the
# whole demo road, on into the first level.
where="idle main menu"
printf '5 key A\n2 key n\n2 key n\n2 key Return\n' >"$data/menu.txt"
if [ "${VK_IDLE_LEVEL:-0}" = 1 ]; then
  where="running level"
  cp "$data/road.txt" "$data/menu.txt"
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

cd "$data"
export VARKHOLLOW_INPUT=$data/menu.txt VARKHOLLOW_SETTINGS=$data/settings.ini VARKHOLLOW_TICKS=1000000
if [ "${VK_IDLE_XVFB:-0}" = 1 ]; then
  xvfb-run -a env -u VARKHOLLOW_HEADLESS "$program" -windowGUI >"$data/out.log" 2>&1 &
else
  VARKHOLLOW_HEADLESS=1 "$program" >"$data/out.log" 2>&1 &
fi
runner=$!
sleep "$warmup"
pid=$(pgrep -n -f "^$program" || true)
[ -n "$pid" ] || { echo "the program is not running"; cat "$data/out.log"; exit 1; }
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$pid")
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks "$pid")
end=$(date +%s.%N)
awk -v c=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" -v w="$where" \
  'BEGIN { printf "%s: %.1f%% of a core (%.2f s CPU over %.2f s)\n", w, 100 * c / hz / (e - s), c / hz, e - s }'
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "SIGTERM did not end the program"
  kill -KILL "$pid"
fi
set +e
wait "$runner"
code=$?
set -e
echo "exit code after SIGTERM: $code"
[ -s settings.ini ] && echo "settings written: $(grep -c . settings.ini) lines"
