#!/usr/bin/env bash
# The web build (build-web, Emscripten) and its tests.
#   scripts/web.sh build      the programs for node and the site in build-web/site
#   scripts/web.sh identity   chosen e2e runs of the native build repeated as
#                             wasm under node; every file they leave must match
#   scripts/web.sh test       the site in headless chromium (tests/web), and
#                             the tool that picks what Asyncify instruments
#   scripts/web.sh serve      serves build-web/site on 127.0.0.1, a free port
# The native build (build/) must exist: its game tree gives the data, its
# test_e2e the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KNUFFIX_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's own tools need Debian's node modules

build() {
  emcmake cmake -S . -B build-web -G Ninja -DKNUFFIX_DATA_DIR="$PWD/build/game" >/dev/null
  cmake --build build-web -j "$jobs" --target web_node web_site
}

identity() {
  # The intro, the menu and its settings, whole games (one won, with the
  # outro), the start-up's files, and the editor.
  KNUFFIX_E2E_WASM="$PWD/build-web/game" build/tests/e2e/test_e2e \
    --gtest_filter='IntroTest.*:OptionMenu.*:Game.*:KnuffixStartUp.*:PxfeditE2e.*'
}

# playwright-core from the lock file; it drives Debian's chromium.
npm_packages() {
  [ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund)
}

browser_tests() {
  python3 -m unittest discover -s tests/web -p '*_test.py'
  npm_packages
  node --test tests/web/site_test.js
}

case "${1:-}" in
  build) build ;;
  identity) identity ;;
  test) browser_tests ;;
  serve) exec node tests/web/serve.js build-web/site ;;
  *) echo "usage: scripts/web.sh build|identity|test|serve" >&2; exit 2 ;;
esac
