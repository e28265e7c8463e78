#!/usr/bin/env bash
# layout-game.sh BUILD GAME: fills the game folder GAME from the build folder BUILD.
# The placeholder set is written only when the folder holds no "Material" assets
# yet, so real files put there stay. "Material" is packed into MATERIAL.w58 (which the game then
# reads instead of the loose files) whenever the packer exists and the loose files
# are newer than the archive this script last made; an archive put there by hand
# (newer than that mark) is never overwritten. "OreBgm" stays loose.
set -euo pipefail
build=$1 game=$2
mkdir -p "$game/SaveData" "$game/OreBgm"
if [ ! -d "$game/Material" ] && [ ! -e "$game/MATERIAL.w58" ]; then
  # Written aside first, so a failed run leaves nothing half made; tracks the
  # player already put into OreBgm are kept.
  tmp="$game/.placeholder.tmp"
  rm -rf "$tmp"
  "$build/tools/genassets" "$tmp"
  cp -rn "$tmp/OreBgm/." "$game/OreBgm/"
  mv "$tmp/Material" "$game/Material"
  rm -rf "$tmp"
fi
stamp="$game/.material-packed"
if [ -x "$build/tools/pack" ] && [ -d "$game/Material" ]; then
  if [ ! -e "$game/MATERIAL.w58" ] ||
     { [ -e "$stamp" ] && ! [ "$game/MATERIAL.w58" -nt "$stamp" ] &&
       [ -n "$(find "$game/Material" -newer "$stamp" -print -quit)" ]; }; then
    "$build/tools/pack" "$game/Material" "$game/MATERIAL.w58"
    touch "$stamp"
  fi
fi
