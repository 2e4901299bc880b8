#!/usr/bin/env bash
# Builds everything and runs every test; the web build, whose programs
# must leave the same files as the native ones, and its site in a headless
# browser; then the unit tests, a sample of the soak and of the damage sweep
# once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a clang build that also holds the fuzz targets, each run a few seconds
# on its corpus.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}" "${KNUFFIX_TEST_DEPS[@]}" "${KNUFFIX_FUZZ_DEPS[@]}"
knuffix_install_web_deps
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

echo "== All tests"
cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=ON -DKNUFFIX_BENCH=ON -DKNUFFIX_WERROR=$werror >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== The web build, and the e2e runs repeated in it as wasm under node"
KNUFFIX_JOBS=$jobs scripts/web.sh build
scripts/web.sh identity
echo "== The site in headless chromium"
scripts/web.sh test

echo "== Unit tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
KNUFFIX_WERROR=$werror KNUFFIX_JOBS=$jobs scripts/fuzz.sh --build
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-fuzz -L unit -j "$jobs" --output-on-failure

echo "== A sample of the soak with the sanitizers: 10 games in each build"
KNUFFIX_WERROR=$werror KNUFFIX_JOBS=$jobs scripts/soak.sh 10

echo "== A sample of the damage sweep with the sanitizers: 24 damaged data files"
KNUFFIX_WERROR=$werror KNUFFIX_JOBS=$jobs tests/damage/sweep.sh --sample 24

echo "== Fuzz targets, a few seconds each on their corpus"
KNUFFIX_WERROR=$werror KNUFFIX_JOBS=$jobs scripts/fuzz.sh 3
