#!/usr/bin/env bash
# Builds the programs and the data, then starts the game from the game tree
# in build/game. Arguments are passed on to the game (for example: nosound).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}"
cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=OFF -DKNUFFIX_BENCH=OFF >/dev/null
cmake --build build
cd build/game
program=./knuffix
[ -x "$program" ] || program=./boardtest
exec "$program" "$@"
