#!/bin/bash
# The processor time a program waiting for a key costs in the sdl host,
# measured as a user would: boardtest in a window on a virtual X server,
# its processor time over wall time in the steady state (once the window
# is up) and over the whole run. A benchmark, not a test.
#
# Usage: tests/bench/sdl_idle_cpu.sh [path/to/boardtest] [steady seconds]
set -eu
program=$(realpath "${1:-build/tests/boardtest}")
steady=${2:-10}
settle=3  # start-up and the window's first frames
command -v xvfb-run >/dev/null || { echo "sdl_idle_cpu: needs xvfb-run" >&2; exit 1; }
[ -x "$program" ] || { echo "sdl_idle_cpu: no program at $program" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

export KNUFFIX_HOST=sdl SDL_AUDIODRIVER=dummy PROGRAM="$program" OUT="$out"
export STEADY="$steady" SETTLE="$settle" TIMEOUT_MS=$(( (settle + steady + 1) * 1000 ))
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  cpu_ticks() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }
  ( TIMEFORMAT="%U %S %R"; time "$PROGRAM" TIMEOUT=$TIMEOUT_MS >/dev/null 2>&1 ) 2>"$OUT/whole" &
  runner=$!
  sleep 0.5
  pid=$(pgrep -P "$runner" | head -n1)
  sleep $(( SETTLE )) ; a=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep "$STEADY"; b=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  echo "$a $b $t0 $t1" >"$OUT/steady"
  wait "$runner"
'
hz=$(getconf CLK_TCK)
read -r a b t0 t1 <"$out/steady"
read -r user sys real <"$out/whole"
awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v u="$user" -v s="$sys" -v r="$real" 'BEGIN {
  printf "steady state: %.2f %% of one core over %.1f s\n", 100 * (b - a) / hz / (t1 - t0), t1 - t0
  printf "whole run:    %.2f %% of one core over %.1f s\n", 100 * (u + s) / r, r
}'
