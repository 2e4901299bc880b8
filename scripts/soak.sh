#!/usr/bin/env bash
# The soak: GAMES headless games (default 1000) in each build of the game,
# knuffix and knuffix2, under AddressSanitizer and UndefinedBehaviorSanitizer
# (the clang build build-fuzz of scripts/fuzz.sh --build) on the normal
# build's game data, from seeded input scripts, all cores at once.
#   scripts/soak.sh [GAMES [FIRST_SEED]]
# Every run must end cleanly (exit code 0, nothing on stderr, the settings
# saved), with the pool as the start-up left it after every game and a
# knuffix.cfg the option menu can produce; both builds must give the same
# output. The summary names the seed of any failing run, whose folder stays
# in build-fuzz/soak/BUILD-SEED with its script and a replay.sh.
#   build-fuzz/tests/soak/soak --game build/game --script SEED   prints a seed's script
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-1000}
first=${2:-1}
jobs=${KNUFFIX_JOBS:-$(nproc)}
KNUFFIX_JOBS=$jobs scripts/fuzz.sh --build
build=build-fuzz
cmake --build $build -j "$jobs" --target soak_programs
# The game data of the normal build, made there when it is missing.
data=build/game
if [ ! -f $data/GRAPHICS/font1.fnt ]; then
  cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=ON >/dev/null
  cmake --build build -j "$jobs" --target game_data
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
exec $build/tests/soak/soak --game $data --work $build/soak --games "$games" --first-seed "$first" \
  --jobs "$(nproc)" knuffix=$build/tests/soak/soak_knuffix knuffix2=$build/tests/soak/soak_knuffix2
