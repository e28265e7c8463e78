#!/usr/bin/env bash
# Builds the game, lays out its folder build/game/ and runs it there.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
./scripts/layout-game.sh build build/game
cd build/game
exec ../Plinoa
