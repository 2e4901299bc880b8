#!/bin/bash
# The processor time and the wake-ups a second of a program waiting in the
# terminal host, on a pseudo-terminal of its own (script(1)): boardtest
# waiting for a key with its text on the screen, or any other program
# (install: its first screen in the full-screen text view, waiting for a
# key), started in its own folder and ended after the measurement. All the
# program's threads, from the scheduler's exact count; wake-ups are its
# voluntary context switches. A benchmark, not a test.
#
# Usage: tests/bench/terminal_idle_cpu.sh [path/to/program] [steady seconds]
set -eu
program=$(realpath "${1:-build/tests/boardtest}")
steady=${2:-10}
settle=2
command -v script >/dev/null || { echo "terminal_idle_cpu: needs script (bsdutils)" >&2; exit 1; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {print ns}'; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$1"/status; }
cd "$(dirname "$program")"
args=""
[ "$(basename "$program")" = boardtest ] && args="TIMEOUT=$(( (settle + steady + 1) * 1000 ))"
# script's own input is a pipe that stays open and quiet, so the program's
# terminal gets no key and no end of input.
sleep $((settle + steady + 3)) |
  KNUFFIX_HOST=terminal script -qfec "\"$program\" $args" /dev/null >/dev/null &
runner=$!
sleep "$settle"
pid=$(pgrep -n -f "^$program")
a=$(cpu_ns "$pid"); s0=$(switches "$pid"); t0=$(date +%s.%N)
sleep "$steady"
b=$(cpu_ns "$pid"); s1=$(switches "$pid"); t1=$(date +%s.%N)
[ -n "$args" ] || kill -TERM "$pid"
wait "$runner" || true
awk -v a="$a" -v b="$b" -v s0="$s0" -v s1="$s1" -v t0="$t0" -v t1="$t1" 'BEGIN {
  printf "steady state: %.2f %% of one core, %.0f wake-ups a second, over %.1f s\n",
         100 * (b - a) / 1e9 / (t1 - t0), (s1 - s0) / (t1 - t0), t1 - t0
}'
