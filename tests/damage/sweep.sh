#!/usr/bin/env bash
# The damage sweep: every data file of the game tree (SOUNDS, GRAPHICS, MOVIE
# of the normal build), damaged at a handful of places, each damage in a
# run of its own of the game of the sanitizer build (build-fuzz), headless:
# the intro, the menu, a game with a blow and the scythe, Esc, Esc.
#   tests/damage/sweep.sh            every file, every damage
#   tests/damage/sweep.sh --sample N N of those runs, spread over files and damages
# Damages: truncated to 0 bytes, to 1, to half and to one byte short; the
# bytes at 0, 1, 2, 3, 5, 9 and in the middle flipped (XOR FFh). The file
# mülla.voc is read by knuffix2 only and swept there, every other one in
# knuffix. Each run must end with exit code 0 and nothing on stderr (no
# sanitizer report, no leak) within two minutes, and its output must hold a
# loader's message ("Fehler beim Laden der Soundeffekte!", "Fehler beim
# Laden von ...!", "Fehler beim Lesen der Daten-Dateien!") or the closing
# "Knuffix erfolgreich beendet.": the game refused the file or played with
# it. A failing run keeps its folder in build-fuzz/sweep with its output.
set -euo pipefail
cd "$(dirname "$0")/../.."
sample=0
if [ "${1:-}" = --sample ]; then sample=${2:?--sample needs N}; fi
jobs=${KNUFFIX_JOBS:-$(nproc)}
KNUFFIX_JOBS=$jobs scripts/fuzz.sh --build
build=build-fuzz
cmake --build $build -j "$jobs" --target knuffix knuffix2
data=$PWD/build/game
if [ ! -f "$data/GRAPHICS/font1.fnt" ]; then
  cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=ON >/dev/null
  cmake --build build -j "$jobs" --target game_data
fi

export SWEEP_DATA=$data SWEEP_GAME=$PWD/$build/game SWEEP_WORK=$PWD/$build/sweep
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
rm -rf "$SWEEP_WORK" && mkdir -p "$SWEEP_WORK"
# The intro runs whole (4.2 s), the menu fades in, Enter starts a game.
printf '%s\n' "6000 key enter" "7000 move 160 120" "7100 press left" "7200 release left" \
  "8000 press right" "8100 release right" "12000 key esc" "14000 key esc" >"$SWEEP_WORK/script.txt"

# One run: FILE (below the data folder) with DAMAGE. Prints one line.
sweep_one() {
  local file=$1 damage=$2
  local work
  work=$SWEEP_WORK/$(printf '%s' "$file-$damage" | tr '/ ' '__')
  mkdir -p "$work"
  # The game tree: links to the data, the damaged file a copy of its own.
  for sub in SOUNDS GRAPHICS MOVIE; do
    mkdir -p "$work/$sub"
    for f in "$SWEEP_DATA/$sub"/*; do ln -s "$f" "$work/$sub/"; done
  done
  local source=$SWEEP_DATA/$file target=$work/$file size
  rm "$target"
  size=$(stat -c %s "$source")
  case $damage in
    trunc:half) head -c $((size / 2)) "$source" >"$target" ;;
    trunc:-1) head -c $((size - 1)) "$source" >"$target" ;;
    trunc:*) head -c "${damage#trunc:}" "$source" >"$target" ;;
    flip:*)
      local at=${damage#flip:} byte
      [ "$at" = mid ] && at=$((size / 2))
      cp "$source" "$target"
      if [ "$at" -lt "$size" ]; then
        byte=$(od -An -tu1 -j "$at" -N1 "$source" | tr -d ' ')
        printf "\\$(printf %03o $((byte ^ 255)))" | dd of="$target" bs=1 seek="$at" conv=notrunc status=none
      fi
      ;;
  esac
  local program=knuffix
  [ "${file##*/}" = mülla.voc ] && program=knuffix2
  local code=0
  (cd "$work" && env -u BLASTER KNUFFIX_HOST=headless KNUFFIX_INPUT="$SWEEP_WORK/script.txt" KNUFFIX_LIMIT=600 \
    timeout 120 "$SWEEP_GAME/$program" >out.txt 2>err.txt) || code=$?
  local problem=""
  if [ $code -ne 0 ]; then
    problem="exit code $code"
  elif [ -s "$work/err.txt" ]; then
    problem="stderr: $(head -c 200 "$work/err.txt" | head -1)"
  elif ! grep -qE '^(Fehler beim Laden der Soundeffekte!|Fehler beim Laden von .*!|Fehler beim Lesen der Daten-Dateien!|Knuffix erfolgreich beendet\.)$' "$work/out.txt"; then
    problem="neither a loader's message nor the closing text"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED $file $damage: $problem (kept in $work)"
  else
    local outcome=played
    grep -q '^Knuffix erfolgreich beendet\.$' "$work/out.txt" || outcome=refused
    echo "ok $file $damage $outcome"
    rm -rf "$work"
  fi
}
export -f sweep_one

runs=$SWEEP_WORK/runs.txt
(cd "$data" && find SOUNDS GRAPHICS MOVIE -type f | LC_ALL=C sort) | while read -r file; do
  for damage in trunc:0 trunc:1 trunc:half trunc:-1 flip:0 flip:1 flip:2 flip:3 flip:5 flip:9 flip:mid; do
    printf '%s\t%s\n' "$file" "$damage"
  done
done >"$runs"
total=$(wc -l <"$runs")
if [ "$sample" -gt 0 ] && [ "$sample" -lt "$total" ]; then
  # Every k-th run, k prime to the 11 damages, so the sample meets many of both.
  step=$((total / sample))
  [ $((step % 11)) -eq 0 ] && step=$((step + 1))
  awk -v step=$step -v n="$sample" 'NR % step == 1 && kept < n { print; kept++ }' "$runs" >"$runs.sample"
  mv "$runs.sample" "$runs"
fi

results=$SWEEP_WORK/results.txt
tr '\t' '\n' <"$runs" | xargs -d '\n' -P "$jobs" -n 2 bash -c 'sweep_one "$1" "$2"' _ >"$results"
played=$(grep -c ' played$' "$results" || true)
refused=$(grep -c ' refused$' "$results" || true)
failed=$(grep -c '^FAILED' "$results" || true)
grep '^FAILED' "$results" || true
echo "damage sweep: $(wc -l <"$runs") runs, $refused refused with a loader's message, $played played, $failed failed"
[ "$failed" -eq 0 ]
