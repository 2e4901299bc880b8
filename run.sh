#!/usr/bin/env bash
# Builds the programs and the data, then starts a program from the game tree
# in build/game: the game, or the one named first (./run.sh pxfedit).
# Further arguments are passed on (for example: ./run.sh nosound).
# ./run.sh web builds the site for the browser and serves it on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}"
cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=OFF -DKNUFFIX_BENCH=OFF >/dev/null
cmake --build build
if [ "${1:-}" = web ]; then
  # The site for the browser, built from the game tree, served on 127.0.0.1.
  knuffix_install_web_deps
  scripts/web.sh build
  exec scripts/web.sh serve
fi
cd build/game
program=./knuffix
case "${1:-}" in
  knuffix | knuffix2 | pxfedit | install | pxfconv) program=./$1; shift ;;
esac
[ -x "$program" ] || program=./boardtest
exec "$program" "$@"
