#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when
# they are missing. Sourced by run.sh and test.sh.
knuffix_install_deps() {
  local wanted=("$@") missing=()
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Need root or sudo to install: ${missing[*]}" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

KNUFFIX_BUILD_DEPS=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev libarchive-dev zlib1g-dev)
# The Debian package: dpkg-shlibdeps finds its dependencies, file and
# binutils look at the programs; lintian checks the package in its test.
KNUFFIX_PACKAGE_DEPS=(dpkg-dev file binutils)
KNUFFIX_TEST_DEPS=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool sox imagemagick lintian tmux ffmpeg
                   "${KNUFFIX_PACKAGE_DEPS[@]}")
KNUFFIX_FUZZ_DEPS=(clang-16 libclang-rt-16-dev)
# The web build: Debian's Emscripten, binaryen's tools (which pick what
# Asyncify instruments) and, for the browser tests, Chromium and node with
# npm (npm is a package of its own only beside Debian's node).
KNUFFIX_WEB_DEPS=(emscripten binaryen chromium nodejs)
knuffix_install_web_deps() {
  knuffix_install_deps "${KNUFFIX_WEB_DEPS[@]}"
  command -v npm >/dev/null 2>&1 || knuffix_install_deps npm
}
