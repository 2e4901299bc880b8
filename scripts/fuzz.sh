#!/usr/bin/env bash
# Coverage-guided fuzzing of every reader of outside input with libFuzzer
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   scripts/fuzz.sh [SECONDS]   runs every target for SECONDS (default 60) in parallel
#   scripts/fuzz.sh --cpu SECONDS [NAME...]
#                               runs each target (or the named ones) until it has
#                               used SECONDS of processor time, however busy the machine
#   scripts/fuzz.sh --build     only builds build-fuzz: the fuzz targets and the unit
#                               tests, all with the sanitizers (./test.sh runs both)
# KNUFFIX_WERROR=ON makes warnings errors, as in CI. KNUFFIX_FUZZ_PARALLEL=N runs
# at most N targets at a time (default: all at once), so that a long run can
# leave the rest of a shared machine free. KNUFFIX_FUZZ_BUILD names another
# build folder (default build-fuzz), so that a long run keeps its programs
# while build-fuzz is built again.
# The seed corpus of each target is tests/fuzz/corpus/NAME (regression inputs,
# committed) plus files of the generated game data; what a run adds stays in
# build-fuzz/corpus/NAME. A finding is written to build-fuzz/findings/ and
# makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
budget=wall
only=()
if [ "$seconds" = --cpu ]; then
  budget=cpu
  seconds=${2:?--cpu needs SECONDS}
  only=("${@:3}")
fi
jobs=${KNUFFIX_JOBS:-$(nproc)}
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}" "${KNUFFIX_TEST_DEPS[@]}" "${KNUFFIX_FUZZ_DEPS[@]}"

build=${KNUFFIX_FUZZ_BUILD:-build-fuzz}
# -O1 with line tables only: quick to build, still fast to run, and the
# sanitizers' reports name files and lines.
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DKNUFFIX_FUZZ=ON -DKNUFFIX_SDL=OFF -DKNUFFIX_BENCH=OFF -DKNUFFIX_TESTS=ON \
  -DKNUFFIX_WERROR="${KNUFFIX_WERROR:-OFF}" >/dev/null
cmake --build $build -j "$jobs" --target unit_tests fuzzers
[ "$seconds" = --build ] && exit 0

# Seeds from the generated data: the same files the game reads, from the
# normal build when it has made them, else made here.
data=build/game
if [ ! -d $data/GRAPHICS ]; then
  cmake --build $build -j "$jobs" --target mkdata
  data=$build/seed-data
  rm -rf "$data" && mkdir -p "$data" && $build/tools/mkdata/mkdata "$data" >/dev/null
fi
seeds_for() {
  case $1 in
    pxf | editor_pxf | pxfconv_topng) find "$data" -iname "*.pxf" ;;
    pxfconv_palette) find "$data" -iname "*.pxf" -o -iname "*.lib" ;;
    archive | pxfconv_unpack) find "$data" -iname '*.lib' ;;
    font) find "$data" -iname '*.fnt' ;;
    voc) find "$data" -iname '*.voc' ;;
    offsets | pxfconv_tables) find "$data" -iname "*.dat" ;;
    vd2) find "$data" -iname '*.vd2' ;;
    *) ;;
  esac
}

mkdir -p $build/findings
# Targets that write their input to a file do so in memory, not on the disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${TMPDIR:-/dev/shm}
ticks=$(getconf CLK_TCK)
# Processor time a run has used (user and system), in clock ticks, or -1
# once it has ended. A long run outlives many processes of this script, so
# the kernel hands a run's number on to others, this shell's own among them:
# a process is the run only while it is a live child of this shell under
# the target's name (which the kernel cuts to 15 characters).
cpu_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo -1; return; }
  awk -v parent=$$ -v comm="(${2:0:15})" \
    '$2 == comm && $3 != "Z" && $4 == parent { print $14 + $15; found = 1 } END { if (!found) print -1 }' <<<"$stat"
}

programs=()
for program in $build/tests/fuzz/fuzz_*; do
  name=${program##*/fuzz_}
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $name " ]]; then continue; fi
  programs+=("$program")
done
parallel=${KNUFFIX_FUZZ_PARALLEL:-${#programs[@]}}

# Each run gets a temporary folder of its own, removed when the run has
# ended, however it ended: a run stopped by its budget cannot clean up.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/knuffix-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

pids=() names=() cpu=() ended=()
start_run() {
  local program=$1 name=${1##*/fuzz_}
  local corpus=$build/corpus/$name
  mkdir -p "$corpus" "$scratch/$name"
  [ -d tests/fuzz/corpus/$name ] && cp -n tests/fuzz/corpus/$name/* "$corpus"/ 2>/dev/null || true
  while read -r f; do [ -n "$f" ] && cp -n "$f" "$corpus/seed-$(basename "$f")"; done < <(seeds_for "$name")
  local limit=$seconds
  [ $budget = cpu ] && limit=0  # no wall limit: the watch below ends it
  TMPDIR=$scratch/$name "$program" -max_total_time="$limit" -rss_limit_mb=2048 -timeout=10 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix=$build/findings/$name- "$corpus" \
    >$build/findings/$name.log 2>&1 &
  pids+=($!) names+=("$name") cpu+=(0) ended+=(0)
}

# Watch the processor time of every run; with a processor budget, end a run
# (SIGINT: libFuzzer stops cleanly and prints its figures) once it is spent.
# A run that has ended makes room for the next target.
next=0 running=0
while [ "$next" -lt ${#programs[@]} ] || [ "$running" -gt 0 ]; do
  while [ "$next" -lt ${#programs[@]} ] && [ "$running" -lt "$parallel" ]; do
    start_run "${programs[$next]}"
    next=$((next + 1)) running=$((running + 1))
  done
  sleep 1
  running=0
  for i in "${!pids[@]}"; do
    [ "${ended[$i]}" = 1 ] && continue
    used=$(cpu_of "${pids[$i]}" "fuzz_${names[$i]}")
    if [ "$used" -lt 0 ]; then
      ended[$i]=1
      rm -rf "${scratch:?}/${names[$i]}"
      continue
    fi
    running=$((running + 1))
    cpu[$i]=$used
    if [ $budget = cpu ] && [ "$used" -ge $((seconds * ticks)) ]; then kill -INT "${pids[$i]}" 2>/dev/null || true; fi
  done
done

wait || true
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log=$build/findings/$name.log
  # A run found nothing when it left no artifact behind and ended in order,
  # by its time or by its processor budget (SIGINT), with its figures.
  status=ok
  if ls $build/findings/$name-* >/dev/null 2>&1 || ! grep -q 'stat::number_of_executed_units' "$log"; then
    status=FINDING
  fi
  [ $status = ok ] || failed=1
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  seconds_used=$(awk -v c="${cpu[$i]}" -v t="$ticks" 'BEGIN { printf "%.1f", c / t }')
  printf '%-16s %-8s %7s s cpu %12s execs  cov %s\n' "$name" "$status" "$seconds_used" "$execs" "$cov"
  [ $status = ok ] || tail -30 "$log"
done
exit $failed
