#!/usr/bin/env bash
# Builds the programs and the data, then starts a program from the game tree
# in build/game: the game, or the one named first (./run.sh pxfedit).
# Further arguments are passed on (for example: ./run.sh nosound).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}"
cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=OFF -DKNUFFIX_BENCH=OFF >/dev/null
cmake --build build
cd build/game
program=./knuffix
case "${1:-}" in
  knuffix | knuffix2 | pxfedit | install | pxfconv) program=./$1; shift ;;
esac
[ -x "$program" ] || program=./boardtest
exec "$program" "$@"
