#!/usr/bin/env bash
# Runs the libFuzzer targets (built by CMake with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer: tests/fuzz/CMakeLists.txt) each for a short
# bounded time on seeds made by our own writers: the archive layer's targets on
# archives from the packer, the game's file readers (key, option and high-score
# files, the custom-track configuration, pictures, WAV and Ogg) on files from
# the game's save code and the placeholder generator.
#
# FUZZ_SECONDS sets the time per target (default: 25 for the archive targets,
# 15 for the others), FUZZ_TARGETS the targets to run (default: all), FUZZ_JOBS
# how many run at once (default: half the cores).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/jobs.sh
out=$PWD/build-fuzz  # absolute: the targets change their current folder
cores=$(nproc)
jobs=${FUZZ_JOBS:-$(((cores + 1) / 2))}

cmake --preset fuzz >/dev/null  # into $out
# The targets as the build lists them: name, seed folder, kind.
declare -A seeds_of kind_of
all=()
while read -r name seeds kind; do
  [ -n "$name" ] || continue
  all+=("$name")
  seeds_of[$name]=$seeds
  kind_of[$name]=$kind
done <"$out/fuzz_targets.txt"
targets=(${FUZZ_TARGETS:-${all[*]}})
build=(make_seeds make_game_seeds)
for target in "${targets[@]}"; do
  [ -n "${kind_of[$target]:-}" ] || { echo "fuzz.sh: no target $target (${all[*]})"; exit 1; }
  build+=("fuzz_$target")
done
cmake --build --preset fuzz "${build_jobs[@]}" --target "${build[@]}" >"$out/build.log" 2>&1 || {
  tail -40 "$out/build.log"
  exit 1
}
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"
ASAN_OPTIONS=detect_leaks=1 "$out/make_game_seeds" "$out/seeds"

# Time, leak check and longest input of a target's kind.
describe() {
  seeds=${seeds_of[$1]}
  case ${kind_of[$1]} in
    archive) seconds=${FUZZ_SECONDS:-25} leaks=0 max_len=0 ;;
    *) seconds=${FUZZ_SECONDS:-15} leaks=1 max_len=65536 ;;
  esac
}

run() {
  local target=$1 seeds seconds leaks max_len
  describe "$target"
  local corpus="$out/corpus_$target" log="$out/fuzz_$target.log"
  mkdir -p "$corpus"
  local limits=(-rss_limit_mb=2048 -timeout=10) regress=()
  # Inputs of earlier findings, run again first on every run.
  [ -d "tests/fuzz/regress/$seeds" ] && regress=("$PWD/tests/fuzz/regress/$seeds")
  [ "$max_len" = 0 ] || limits+=(-max_len="$max_len")
  if ASAN_OPTIONS=detect_leaks=$leaks UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0 \
       "$out/fuzz_$target" -max_total_time="$seconds" "${limits[@]}" \
       -artifact_prefix="$out/crash_$target-" "$corpus" "$out/seeds/$seeds" "${regress[@]}" >"$log" 2>&1; then
    runs=$(grep -oE 'Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo '?')
    echo "fuzz_$target: $runs executions in ${seconds} s, no finding"
  else
    echo "fuzz_$target: FINDING (see $log)"
    tail -40 "$log"
    return 1
  fi
}

# Side by side, a new one as soon as one ends.
status=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
