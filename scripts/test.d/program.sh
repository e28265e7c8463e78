#!/usr/bin/env bash
# The real program in a fresh game folder: a second copy is refused without
# touching a file, and Esc during the logo ends the first one cleanly. Both
# copies run in a network namespace of this script's own (the single-copy lock
# is per namespace, so no copy elsewhere on the machine takes part) and show on
# an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${PLINOA_OWN_NETWORK:-}" ]; then
  if unshare --net true 2>/dev/null; then
    PLINOA_OWN_NETWORK=1 exec unshare --net bash "$0" "$@"
  elif unshare --user --map-current-user --net true 2>/dev/null; then
    PLINOA_OWN_NETWORK=1 exec unshare --user --map-current-user --net bash "$0" "$@"
  fi
  # No namespace can be made here: a start that another copy refuses is tried again.
  PLINOA_OWN_NETWORK=0
fi
exe=$PWD/build/Plinoa
[ -x "$exe" ] || { echo "missing $exe"; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
source scripts/xvfb.sh

game=$(mktemp -d /tmp/plinoa-program.XXXXXX)
first=
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$game"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_xvfb 640x480x24 || fail "Xvfb did not start"

mkdir "$game/SaveData"
cd "$game"
snapshot() { find . -type f -printf '%p %s %T@\n' | sort; cat SaveData/* 2>/dev/null | md5sum; }

# Whether the window shows the frame-rate display at its bottom right (white
# text, on by default): the frame loop runs and reads keys. A folder without
# assets shows nothing else.
rate_shown() {
  local white
  white=$(import -silent -window "$1" -crop 84x22+556+458 -depth 8 rgb:- 2>/dev/null |
    od -An -tu1 -v | tr -s ' ' '\n' | grep -c '^255$' || true)
  [ "${white:-0}" -gt 0 ]
}

# Starts the program and waits for its window to show the frame rate. Without a namespace of our own another copy on the
# machine may refuse the start: wait for it and retry.
start_game() {
  local attempt tries=1 code
  [ "$PLINOA_OWN_NETWORK" = 1 ] || tries=300
  for attempt in $(seq "$tries"); do
    "$exe" &
    first=$!
    win=
    local deadline=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$first" 2>/dev/null; do
      [ -n "$win" ] || win=$(xdotool search --pid "$first" --onlyvisible 2>/dev/null | head -1 || true)
      if [ -n "$win" ] && rate_shown "$win"; then return; fi
      sleep 0.1
    done
    kill -0 "$first" 2>/dev/null && fail "no frame rate in the window within 120 s"
    code=0
    wait "$first" || code=$?
    first=
    [ "$code" -eq 255 ] && [ "$PLINOA_OWN_NETWORK" != 1 ] || fail "the program ended early with $code"
    sleep 1
  done
  fail "another copy kept running"
}

# One Esc tap ends the program; its exit code must be 0.
quit_game() {
  xdotool windowfocus --sync "$win" || fail "the window did not take the focus"
  xdotool key --delay 0 Escape
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$first" 2>/dev/null; do sleep 0.1; done
  kill -0 "$first" 2>/dev/null && fail "still running 120 s after Esc"
  local code=0
  wait "$first" || code=$?
  first=
  [ "$code" -eq 0 ] || fail "exit code $code after Esc"
}

start_game
before=$(snapshot)
second=0
timeout 120 "$exe" || second=$?
[ "$second" -eq 255 ] || fail "second copy exited with $second, not -1"
[ "$before" = "$(snapshot)" ] || fail "the second copy changed files"
quit_game

# The key file of the default bindings: pad 1 mask, pad 2 mask and key code
# (kit/kit.h) of KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_Z, KEY_X, KEY_C,
# KEY_A, KEY_S, KEY_D, KEY_Q, KEY_W, KEY_ESC and KEY_SPACE, written out by hand.
printf '%s\r\n' "8 8 200" "4 4 205" "1 1 208" "2 2 203" "128 128 44" "16 16 45" "32 32 46" \
  "128 128 30" "256 256 31" "512 512 32" "1024 1024 16" "2048 2048 17" "0 0 1" "8192 8192 57" \
  > expected_keys
cmp -s expected_keys SaveData/keyData.dat || fail "keyData.dat does not hold the 14 default lines"
[ "$(ls | tr '\n' ' ')" = "SaveData expected_keys " ] || fail "extra folders: $(ls)"
[ "$(stat -c %s SaveData/HiScore.dat)" -eq 576 ] || fail "HiScore.dat is not 576 bytes"
[ -f SaveData/OptionData.dat ] || fail "no option file"
fresh_options=$(cat SaveData/OptionData.dat)

# Without a high-score file the records are reset, which rewrites the option
# file with the options of a fresh start, whatever it held before.
rm SaveData/HiScore.dat
printf '1 0 12 0 \r\n' > SaveData/OptionData.dat
start_game
quit_game
[ "$(cat SaveData/OptionData.dat)" = "$fresh_options" ] || fail "option file not reset"
echo "program: second copy refused, Esc ends with 0, save files written"
