#!/usr/bin/env bash
# A short soak of the whole game under AddressSanitizer with the leak check. It
# fails on a reported leak, on more live kit handles at a scene change than at
# the first equal one, and on handles left after the last scene. First it makes
# sure that both kinds of leak do fail it. SOAK_FRAMES sets the length.
set -euo pipefail
cd "$(dirname "$0")/../.."
frames=${SOAK_FRAMES:-30000}
source scripts/jobs.sh
cmake --preset asan >/dev/null
cmake --build --preset asan "${build_jobs[@]}" --target soak >/dev/null
cmake --preset plain >/dev/null
cmake --build --preset plain "${build_jobs[@]}" --target soak >/dev/null
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1
log=build-asan/soak.log

# A leak must fail the run. The handle check needs one scene change seen twice,
# which the plain build reaches in a few seconds (a second versus game).
if build/bench/soak 10000 --leak-handles >"$log" 2>&1 || ! grep -q '^GROWTH' "$log"; then
  echo "soak: kept handles went unnoticed"
  tail -20 "$log"
  exit 1
fi
if build-asan/bench/soak 10 --leak-memory >"$log" 2>&1 || ! grep -q 'LeakSanitizer: detected memory leaks' "$log"; then
  echo "soak: a lost heap block went unnoticed"
  tail -20 "$log"
  exit 1
fi

status=0
build-asan/bench/soak "$frames" >"$log" 2>&1 || status=$?
compared=$(sed -n 's/.*compared with an equal earlier change: \([0-9]*\).*/\1/p' "$log")
if [ "$status" -ne 0 ] || [ "${compared:-0}" -lt 1 ]; then
  echo "soak: FAILED (exit $status; see $log)"
  grep -E '^GROWTH|^after the last scene|ERROR|runtime error' "$log" | head -20 || true
  tail -30 "$log"
  exit 1
fi
grep -E '^end:|^scene changes:' "$log"
echo "soak: $frames frames under AddressSanitizer, no leak, no handle growth"
