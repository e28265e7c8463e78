#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when missing.
set -euo pipefail
need=(cmake g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev
      libfreetype-dev libfontconfig-dev fonts-ipafont-gothic libgtest-dev libbenchmark-dev)
if [ "${1:-}" = "--test" ]; then
  # stress-ng: for checking the real-program tests on a loaded machine (docs/testing.md);
  # clang-format: scripts/format.sh.
  need+=(xvfb xdotool x11-utils imagemagick openbox libxcb1-dev clang libclang-rt-14-dev stress-ng sox
        clang-format)
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
