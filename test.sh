#!/usr/bin/env bash
# Checks the format, then builds and runs every test: a plain build, then AddressSanitizer +
# UndefinedBehaviorSanitizer, each with warnings as errors (the presets of CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
jobs=$(nproc)

# The house style first: it takes seconds, and says the command that formats.
echo "== format"
./scripts/format.sh --check

# Tests that open a real window need a display; bring up our own when there is
# none. (The real-program tests bring up one each.)
if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  start_xvfb 1024x768x24 || { echo "Xvfb did not start"; exit 1; }
  trap stop_xvfb EXIT
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

passed=0
times=()
# A build of CMakePresets.json (configure, build, test presets of one name) into its folder.
run_suite() {
  local preset=$1 dir=$2
  local start=$SECONDS built
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  built=$SECONDS
  ctest --preset "$preset" -j"$jobs" | tee "$dir/ctest.log"
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log" | tail -n1)
  passed=$((passed + ${n:-0}))
  times+=("$dir: build $((built - start)) s, ctest $((SECONDS - built)) s")
}

begin=$SECONDS
echo "== plain build"
run_suite plain build
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1 run_suite asan build-asan

# The further stages side by side (the fuzz stage runs its targets on half the
# cores, the soak one), each into a log of its own that is shown whole once it
# ends. Their builds share one pool of as many jobs as there are cores instead
# of each taking every core: GNU make's jobserver, a pipe of job tokens handed
# down in MAKEFLAGS, which the make under each stage's cmake --build joins
# (scripts/jobs.sh). A core that one stage's build leaves goes to another's.
stages=()
for extra in scripts/test.d/*.sh; do [ -e "$extra" ] && stages+=("$extra"); done
logs=$(mktemp -d)
mkfifo "$logs/jobs"
exec {pool}<>"$logs/jobs"
# One token fewer than the jobs: each make runs one job without a token.
printf '%*s' $((jobs - 1)) '' | tr ' ' '+' >&"$pool"
export MAKEFLAGS="-j$jobs --jobserver-auth=$pool,$pool"
pids=()
for i in "${!stages[@]}"; do
  (
    start=$SECONDS
    status=0
    bash "${stages[$i]}" >"$logs/$i.log" 2>&1 || status=$?
    echo "$((SECONDS - start))" >"$logs/$i.time"
    exit "$status"
  ) &
  pids+=($!)
done
failed=0
for i in "${!stages[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== ${stages[$i]}"
  cat "$logs/$i.log"
  times+=("${stages[$i]}: $(cat "$logs/$i.time") s")
  if [ "$status" -ne 0 ]; then
    echo "${stages[$i]}: FAILED (exit $status)"
    failed=1
  fi
done
exec {pool}>&-
unset MAKEFLAGS
rm -rf "$logs"
echo "== times"
printf '%s\n' "${times[@]}" "all: $((SECONDS - begin)) s"
[ "$failed" -eq 0 ] || exit 1
echo "test.sh: $passed passed, 0 failed"
