#!/usr/bin/env bash
# layout-game.sh BUILD GAME: fills the game folder GAME from the build folder BUILD.
# The placeholder set is written only when the folder holds no "Material" assets
# yet, so real files put there stay. "Material" is packed into MATERIAL.w58 (which the game then
# reads instead of the loose files) whenever the packer exists and the loose files
# are newer than the archive this script last made; an archive put there by hand
# (newer than that mark) is never overwritten. "OreBgm" stays loose.
# Placeholder custom tracks fill only the slots the player left free, and when
# the folder has no "OreBgm/OreBgmConfig.dat" yet one is written with their loop
# starts (-1 for the player's own tracks, whose loop starts only the player knows),
# so the game offers them; an existing one is never touched.
set -euo pipefail
build=$1 game=$2

# The entry of folder $1 named $2 in any case, as the game finds it; empty when none.
named() {
  find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null || true
}

mkdir -p "$game/SaveData"
ore=$(named "$game" OreBgm)
if [ ! -d "$ore" ]; then
  ore="$game/OreBgm"
  mkdir -p "$ore"
fi
if [ ! -d "$game/Material" ] && [ ! -e "$game/MATERIAL.w58" ]; then
  # Written aside first, so a failed run leaves nothing half made.
  tmp="$game/.placeholder.tmp"
  rm -rf "$tmp"
  "$build/tools/genassets" "$tmp"
  read -r -a loops <<< "$("$build/tools/genassets" --loop-starts)"
  [ "${#loops[@]}" = 5 ] || { echo "layout-game.sh: no loop starts from genassets" >&2; exit 1; }
  config=() made=0
  for i in 1 2 3 4 5; do
    if [ -z "$(named "$ore" "OreBgm_$i.ogg")" ]; then
      cp "$tmp/OreBgm/OreBgm_$i.ogg" "$ore/OreBgm_$i.ogg"
      config+=("${loops[i - 1]}")
      made=1
    else
      config+=(-1)
    fi
  done
  if [ "$made" = 1 ] && [ -z "$(named "$ore" OreBgmConfig.dat)" ]; then
    # The game's own layout: CR LF between the numbers, none after the fifth.
    # Made new (noclobber), never through a leftover link of that name.
    rm -f "$ore/.OreBgmConfig.dat.new"
    (set -C; printf '%s\r\n%s\r\n%s\r\n%s\r\n%s' "${config[@]}" > "$ore/.OreBgmConfig.dat.new")
    mv "$ore/.OreBgmConfig.dat.new" "$ore/OreBgmConfig.dat"
  fi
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
