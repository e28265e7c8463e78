#!/usr/bin/env bash
# Builds the archive layer's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a short bounded time on seeds
# made by the packer. FUZZ_SECONDS sets the time per target (default 25).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-25}
out=$PWD/build-fuzz  # absolute: the targets change their current folder
mkdir -p "$out"
flags=(-std=c++17 -O1 -g -Wall -Wextra -I. -fno-omit-frame-pointer)
sources=(archive/Stream.cpp archive/HostPath.cpp archive/ArchiveSettings.cpp archive/Keystream.cpp
         archive/Unpack.cpp archive/Archive.cpp archive/Member.cpp archive/Routed.cpp tools/Packer.cpp)
# The archive layer once, as objects shared by every target.
objects=()
for s in "${sources[@]}"; do
  o="$out/$(basename "${s%.cpp}").o"
  if [ ! -e "$o" ] || [ "$s" -nt "$o" ] || [ archive/Archive.h -nt "$o" ]; then
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$s" -o "$o"
  fi
  objects+=("$o")
done
clang++ "${flags[@]}" -fsanitize=address,undefined tests/archive/fuzz/make_seeds.cpp "${objects[@]}" -lpthread -o "$out/make_seeds"
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"

status=0
for target in archive_open unpack paths streams; do
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "tests/archive/fuzz/fuzz_$target.cpp" "${objects[@]}" \
    -lpthread -o "$out/fuzz_$target"
  seeds=${target%_open}
  corpus="$out/corpus_$target"
  mkdir -p "$corpus"
  log="$out/fuzz_$target.log"
  if ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 "$out/fuzz_$target" -max_total_time="$seconds" \
       -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$out/crash_$target-" "$corpus" "$out/seeds/$seeds" >"$log" 2>&1; then
    runs=$(grep -oE 'Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo '?')
    echo "fuzz_$target: $runs executions, no finding"
  else
    echo "fuzz_$target: FINDING (see $log)"
    tail -30 "$log"
    status=1
  fi
done
exit $status
