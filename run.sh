#!/usr/bin/env bash
# Builds the game, lays out its folder build/game/ and runs it there.
# Only the game, the asset generator and the packer are built, in the plain
# build that ./test.sh makes too (CMakePresets.json), so that a later
# ./test.sh compiles none of them again.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake --preset plain >/dev/null
cmake --build --preset plain -j"$(nproc)" --target Plinoa genassets pack
./scripts/layout-game.sh build build/game
cd build/game
exec ../Plinoa
