#!/usr/bin/env bash
# Builds and runs every test: a plain build, then AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
jobs=$(nproc)

# Tests that open a real window need a display; bring up our own when there is
# none. (The real-program tests bring up one each.)
if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  start_xvfb 1024x768x24 || { echo "Xvfb did not start"; exit 1; }
  trap stop_xvfb EXIT
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

passed=0
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600) | tee "$dir/ctest.log"
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log" | tail -n1)
  passed=$((passed + ${n:-0}))
}

echo "== plain build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1 run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPLINOA_SANITIZE=ON
for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $extra"
  bash "$extra"
done
echo "test.sh: $passed passed, 0 failed"
