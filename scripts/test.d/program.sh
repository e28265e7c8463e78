#!/usr/bin/env bash
# The real program in a fresh game folder: a second copy is refused without
# touching a file, and Esc during the logo ends the first one cleanly.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$PWD/build/Plinoa
[ -x "$exe" ] || { echo "missing $exe"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

game=$(mktemp -d /tmp/plinoa-program.XXXXXX)
first=
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; fi
  rm -rf "$game"
}
trap cleanup EXIT
mkdir "$game/SaveData"
cd "$game"
fail() { echo "FAIL: $*"; exit 1; }
snapshot() { find . -type f -printf '%p %s %T@\n' | sort; cat SaveData/* 2>/dev/null | md5sum; }

# Starts the program and waits for its window. Another copy running on this
# machine (the lock is machine-wide) refuses the start: wait for it and retry.
start_game() {
  local attempt
  for attempt in $(seq 60); do
    "$exe" &
    first=$!
    win=
    for _ in $(seq 100); do
      win=$(xdotool search --pid "$first" --onlyvisible 2>/dev/null | head -1 || true)
      [ -n "$win" ] && break
      kill -0 "$first" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$win" ]; then
      sleep 0.3
      return
    fi
    local code=0
    wait "$first" || code=$?
    first=
    [ "$code" -eq 255 ] || fail "the program ended early with $code"
    sleep 1
  done
  fail "another copy kept running"
}

# Presses Esc until the program ends; its exit code must be 0.
quit_game() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$first" 2>/dev/null || break
    xdotool key --window "$win" Escape 2>/dev/null || true
    xdotool key Escape 2>/dev/null || true
    sleep 0.2
  done
  local code=0
  wait "$first" || code=$?
  first=
  [ "$code" -eq 0 ] || fail "exit code $code after Esc"
}

start_game
before=$(snapshot)
second=0
timeout 20 "$exe" || second=$?
[ "$second" -eq 255 ] || fail "second copy exited with $second, not -1"
[ "$before" = "$(snapshot)" ] || fail "the second copy changed files"
quit_game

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
