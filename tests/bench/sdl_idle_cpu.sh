#!/bin/bash
# The processor time a waiting program costs in the sdl host, measured as a
# user would: the program in a window on a virtual X server, its processor
# time over wall time in the steady state (once the window is up: all its
# threads, from the scheduler's exact count, since utime and stime are
# sampled at the kernel's tick, which a program woken by timers tends to
# meet) and over the whole run (utime and stime). A benchmark, not a test.
#
# boardtest waits for a key with its colour bars on the screen and ends
# itself; any other program (pxfedit: its frame loop with nothing to do) is
# started in its own folder and ended after the measurement, so only its
# steady state is told.
#
# Usage: tests/bench/sdl_idle_cpu.sh [path/to/program] [steady seconds]
set -eu
program=$(realpath "${1:-build/tests/boardtest}")
steady=${2:-10}
settle=3  # start-up and the window's first frames
command -v xvfb-run >/dev/null || { echo "sdl_idle_cpu: needs xvfb-run" >&2; exit 1; }
[ -x "$program" ] || { echo "sdl_idle_cpu: no program at $program" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

args=""
[ "$(basename "$program")" = boardtest ] && args="TIMEOUT=$(( (settle + steady + 1) * 1000 ))"
export KNUFFIX_HOST=sdl SDL_AUDIODRIVER=dummy PROGRAM="$program" PROGRAM_ARGS="$args" OUT="$out"
export STEADY="$steady" SETTLE="$settle"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk "{ns += \$1} END {print ns}"; }
  cd "$(dirname "$PROGRAM")"
  ( TIMEFORMAT="%U %S %R"; time "$PROGRAM" $PROGRAM_ARGS >/dev/null 2>&1 ) 2>"$OUT/whole" &
  runner=$!
  sleep 0.5
  pid=$(pgrep -P "$runner" | head -n1)
  sleep $(( SETTLE )) ; a=$(cpu_ns "$pid"); t0=$(date +%s.%N)
  sleep "$STEADY"; b=$(cpu_ns "$pid"); t1=$(date +%s.%N)
  echo "$a $b $t0 $t1" >"$OUT/steady"
  [ -n "$PROGRAM_ARGS" ] || kill -KILL "$pid"
  wait "$runner" || true
'
read -r a b t0 t1 <"$out/steady"
awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" 'BEGIN {
  printf "steady state: %.2f %% of one core over %.1f s\n", 100 * (b - a) / 1e9 / (t1 - t0), t1 - t0
}'
if [ -n "$args" ]; then
  read -r user sys real <"$out/whole"
  awk -v u="$user" -v s="$sys" -v r="$real" 'BEGIN {
    printf "whole run:    %.2f %% of one core over %.1f s\n", 100 * (u + s) / r, r
  }'
fi
