#!/usr/bin/env bash
# Builds the Debian package of the game: build-package/knuffix_1.2_amd64.deb.
# Install it with `apt install ./build-package/knuffix_1.2_amd64.deb`, then
# start Knuffix from the desktop's menu or with `knuffix`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
knuffix_install_deps "${KNUFFIX_BUILD_DEPS[@]}" "${KNUFFIX_PACKAGE_DEPS[@]}"
build=build-package
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKNUFFIX_TESTS=OFF -DKNUFFIX_BENCH=OFF >/dev/null
cmake --build $build -j "$(nproc)"
(cd $build && cpack -G DEB)
ls $build/knuffix_*.deb
