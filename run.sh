#!/usr/bin/env bash
# Builds the game, lays out its folder build/game/ and runs it there.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p build/game/SaveData build/game/OreBgm
cd build/game
exec ../Plinoa
