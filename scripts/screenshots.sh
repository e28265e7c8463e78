#!/usr/bin/env bash
# screenshots.sh [BUILD] [OUT]: the README's pictures, taken from the real game
# in BUILD (default build) with the placeholder set, in a virtual display of its
# own: the title's attract demo, the menu's top page and a game versus the COM,
# written to OUT (default docs) as title-demo.png, menu.png and versus.png.
# Builds nothing. Every step waits on what the window shows, never on a fixed
# time, so a slow machine only takes longer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs}
exe=$build/Plinoa
[ -x "$exe" ] || { echo "screenshots.sh: no $exe; build first" >&2; exit 1; }
for tool in Xvfb xdotool import convert od unshare; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool missing (scripts/deps.sh --test)" >&2; exit 1; }
done
export SDL_AUDIODRIVER=dummy
# A sanitizer build: the X11 libraries behind a real window leave allocations at
# exit that are not the game's, and would turn a clean end into a failed one.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d /tmp/plinoa-shots.XXXXXX)
game=
source "$root/scripts/xvfb.sh"
cleanup() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
fail() { echo "screenshots.sh: $*" >&2; exit 1; }

"$root/scripts/layout-game.sh" "$build" "$work/game"

# A display of our own, its number taken machine-wide.
start_xvfb 640x480x24 || fail "Xvfb did not start"

# The game lets one copy run per network namespace: a namespace of its own keeps
# it clear of other copies on this machine. It reaches the display through the
# server's socket file, which every namespace sees.
isolate=()
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
  isolate=(unshare -n)
elif unshare -rn true 2>/dev/null; then
  isolate=(unshare -rn)
else
  echo "screenshots.sh: no network namespace to be had; the game shares this one" >&2
fi

# Starts the game and waits for its window. Only without a namespace of its
# own can another copy refuse the start (exit code 255): then it is tried again.
win=
start_game() {
  local tries=1
  [ ${#isolate[@]} -gt 0 ] || tries=120
  for _ in $(seq "$tries"); do
    (cd "$work/game" && exec "${isolate[@]}" "$exe") >"$work/game.log" 2>&1 &
    game=$!
    local start=$SECONDS
    while [ $((SECONDS - start)) -lt 120 ]; do
      win=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -1 || true)
      [ -n "$win" ] && return 0
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$game" 2>/dev/null && fail "no window within 120 s: $(cat "$work/game.log")"
    local code=0
    wait "$game" || code=$?
    game=
    [ "$code" = 255 ] && [ "$tries" -gt 1 ] ||
      fail "the game ended with $code before its window showed: $(cat "$work/game.log")"
    sleep 1
  done
  fail "another copy of the game kept running"
}

# ---- Reading the window.

shotfile=$work/shot.rgb
# Grabs the window as 640 x 480 bytes of red, green, blue.
shot() {
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
  import -silent -window "$win" -depth 8 "rgb:$shotfile" 2>/dev/null &&
    [ "$(stat -c %s "$shotfile")" = 921600 ]
}
# Colours as the game's 16-bit screen shows them: 5, 6 and 5 bits widened to 8.
widen() { local v=$(($1 >> (8 - $2))); echo $(((v << (8 - $2)) | (v >> (2 * $2 - 8)))); }
shown() { echo "$(widen "$1" 5) $(widen "$2" 6) $(widen "$3" 5)"; }
# near X Y "R G B" TOLERANCE: the pixel of the last grab shows that colour.
near() {
  local r g b want
  read -r r g b < <(od -An -tu1 -j $((($2 * 640 + $1) * 3)) -N3 "$shotfile")
  read -r -a want <<< "$3"
  local dr=$((r - want[0])) dg=$((g - want[1])) db=$((b - want[2]))
  [ ${dr#-} -le "$4" ] && [ ${dg#-} -le "$4" ] && [ ${db#-} -le "$4" ]
}
# The bytes of a rectangle X Y W H of the last grab, as text to compare.
area() {
  local j
  for ((j = $2; j < $2 + $4; j++)); do
    od -An -tu1 -v -j $((($j * 640 + $1) * 3)) -N $(($3 * 3)) "$shotfile"
  done | tr -s ' \n' ' '
}
# any X Y W H "R G B" TOLERANCE: some pixel of the rectangle shows that colour.
any() {
  area "$1" "$2" "$3" "$4" | awk -v want="$5" -v tol="$6" '
    function abs(v) { return v < 0 ? -v : v }
    BEGIN { split(want, c, " ") }
    { for (i = 1; i + 2 <= NF; i += 3)
        if (abs($i - c[1]) <= tol && abs($(i + 1) - c[2]) <= tol && abs($(i + 2) - c[3]) <= tol) found = 1 }
    END { exit !found }'
}

# Colours of the placeholder set: the item plates, the board frame, the screens'
# title bar and the first character's face.
blue=$(shown 56 104 216) red=$(shown 208 64 64) yellow=$(shown 200 168 32)
green=$(shown 56 160 72) grey=$(shown 112 112 128)
frame=$(shown 144 152 216) titlebar=$(shown 32 32 72) face0=$(shown 200 200 224)
white="255 255 255"

# lit_row PLATE...: the highlighted row of a menu column of these plates (an item
# at x 30 when highlighted, else at 10), or -1 while the column is not shown.
lit_row() {
  local row=0 lit=-1 plate y
  for plate in "$@"; do
    y=$((12 + 58 * row + 24))
    if near 40 "$y" "$plate" 12 && ! near 20 "$y" "$plate" 12; then
      [ "$lit" = -1 ] || { echo -1; return; }
      lit=$row
    elif ! near 20 "$y" "$plate" 12; then
      echo -1
      return
    fi
    row=$((row + 1))
  done
  echo "$lit"
}
top_plates=("$blue" "$red" "$yellow" "$green" "$grey")
# Versus 2P is grey without a gamepad, red with one.
two_player_plates() { lit_row "$red" "$1" "$red"; }
rules_plates=("$blue" "$blue" "$blue" "$blue" "$red" "$blue")

top_page() { [ "$(lit_row "${top_plates[@]}")" = "$1" ]; }
two_player_page() { [ "$(two_player_plates "$grey")" = 0 ] || [ "$(two_player_plates "$red")" = 0 ]; }
rules_page() { [ "$(lit_row "${rules_plates[@]}")" = "$1" ]; }
# The board frames' left edges, at full brightness: a play scene or the demo.
boards() { near 17 37 "$frame" 3 && near 434 37 "$frame" 3; }
# The title picture's lettering.
title() { any 100 130 440 20 "255 240 160" 30; }
chara_select() { near 600 18 "$titlebar" 3 && near 106 101 "$face0" 3; }
# The demo's blinking "Press Start!!" below the boards.
caption() { any 260 390 120 16 "$white" 3; }
# The tens of seconds on the timer panel.
timer_tens() { area 315 6 16 22; }

# ---- Driving it.

# A tap of the key, too short to span a frame: the game still counts it once.
tap() { xdotool windowfocus --sync "$win" 2>/dev/null && xdotool key --delay 0 "$1" 2>/dev/null || true; }
# wait_for CHECK... SECONDS: grabs until the check passes.
wait_for() {
  local limit=${*: -1} start=$SECONDS
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    shot && "${@:1:$#-1}" && return 0
    sleep 0.05
  done
  return 1
}
# press_until KEY "DONE" "BEFORE": taps until DONE shows, again while BEFORE
# still shows a while after a tap (a tap during a fade counts for nothing).
press_until() {
  local start=$SECONDS last=-10
  while [ $((SECONDS - start)) -lt 120 ]; do
    if shot; then
      eval "$2" && return 0
      if eval "$3" && [ $((SECONDS - last)) -ge 2 ]; then
        tap "$1"
        last=$SECONDS
      fi
    fi
    sleep 0.05
  done
  fail "no way from '$3' to '$2'"
}
# go_row ROW PLATE...: Down until the column of these plates highlights the row;
# a tap the game missed costs one more round of the column.
go_row() {
  local start=$SECONDS row
  while [ $((SECONDS - start)) -lt 120 ]; do
    if shot; then
      row=$(lit_row "${@:2}")
      [ "$row" = "$1" ] && return 0
      [ "$row" -ge 0 ] && { tap Down; sleep 0.3; }
    fi
    sleep 0.05
  done
  fail "the menu's cursor never reached row $1"
}
# ten_seconds_in CHECK PLAYER NAME: waits until a game on two boards has run ten
# seconds and the CHECK passes, and keeps that grab as NAME. With a PLAYER, the
# left board moves along its columns and launches meanwhile. The timer reads
# 00:00 through the countdown; should a demo board lose first, that game fades
# away and the wait starts again with the demo's next one.
ten_seconds_in() {
  local check=$1 player=$2 start=$SECONDS first= i=0
  local moves=(z Left z Left z Left z Right Right Right Right z Right z Right z Left Left Left)
  while [ $((SECONDS - start)) -lt 400 ]; do
    if ! shot; then
      sleep 0.2
      continue
    elif boards; then
      if [ -z "$first" ]; then
        first=$(timer_tens)
      elif [ "$(timer_tens)" != "$first" ] && eval "$check"; then
        cp "$shotfile" "$work/$3"
        return 0
      fi
      if [ -n "$player" ]; then
        tap "${moves[i % ${#moves[@]}]}"
        i=$((i + 1))
      fi
    else
      first=
    fi
    sleep 0.2
  done
  fail "no game ran ten seconds"
}

start_game

# Left alone, the title fades into its attract demo after about 15 seconds.
wait_for title 120 || fail "the title never showed"
ten_seconds_in caption "" title-demo.rgb

# Start ends the demo; start on the idle title opens the menu.
press_until z 'title && ! boards' 'boards'
press_until z 'top_page 0' 'title'
# At full brightness: the menu's colours exactly as drawn.
wait_for near 40 36 "$blue" 3 30 || fail "the top page never came to full brightness"
cp "$shotfile" "$work/menu.rgb"

# Two players, versus the COM, its rules, play start, then the character select,
# where every step goes forward on Z: the player's character and handicap, the
# COM's character, level and handicap.
go_row 1 "${top_plates[@]}"
press_until z 'two_player_page' 'top_page 1'
press_until z 'rules_page 0' 'two_player_page'
go_row 4 "${rules_plates[@]}"
press_until z 'chara_select' 'rules_page 4'
start=$SECONDS
until shot && boards; do
  [ $((SECONDS - start)) -lt 120 ] || fail "the character select never led to the game"
  chara_select && tap z
  sleep 0.7
done
ten_seconds_in true player versus.rgb

# Esc ends the game as a player would.
for _ in $(seq 50); do
  kill -0 "$game" 2>/dev/null || break
  tap Escape
  sleep 0.2
done
kill -0 "$game" 2>/dev/null && fail "the game still ran after Esc"
code=0
wait "$game" 2>/dev/null || code=$?
game=
[ "$code" = 0 ] || fail "the game ended with $code after Esc"

mkdir -p "$out"
for name in title-demo menu versus; do
  convert -size 640x480 -depth 8 "rgb:$work/$name.rgb" -strip "$work/$name.png"
done
for name in title-demo menu versus; do mv "$work/$name.png" "$out/$name.png"; done
echo "screenshots.sh: wrote $out/title-demo.png, $out/menu.png, $out/versus.png"
