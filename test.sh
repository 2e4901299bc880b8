#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite,
# ending with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}" "${KNUFFIX_TEST_DEPS[@]}"
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

echo "== Unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKNUFFIX_SANITIZE=ON \
  -DKNUFFIX_TESTS=ON -DKNUFFIX_BENCH=OFF -DKNUFFIX_WERROR=$werror >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit -j "$jobs" --output-on-failure

echo "== All tests"
cmake -S . -B build -G Ninja -DKNUFFIX_TESTS=ON -DKNUFFIX_BENCH=ON -DKNUFFIX_WERROR=$werror >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
