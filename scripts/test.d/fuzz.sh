#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a short bounded time on seeds
# made by our own writers: the archive layer's targets on archives from the
# packer, the game's file readers (key, option and high-score files, the
# custom-track configuration, pictures, WAV and Ogg) on files from the game's
# save code and the placeholder generator.
#
# FUZZ_SECONDS sets the time per target (default: 25 for the archive targets,
# 15 for the others), FUZZ_TARGETS the targets to run (default: all), FUZZ_JOBS
# how many run at once (default 1).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$PWD/build-fuzz  # absolute: the targets change their current folder
mkdir -p "$out/obj"
archive_targets=(archive_open unpack paths streams)
game_targets=(key_file option_file hiscore_file track_config png wav ogg)
targets=(${FUZZ_TARGETS:-${archive_targets[*]} ${game_targets[*]}})
jobs=${FUZZ_JOBS:-1}

libs=(sdl2 libpng freetype2 fontconfig vorbisfile vorbisenc vorbis ogg)
read -r -a pkg_cflags <<<"$(pkg-config --cflags "${libs[@]}")"
read -r -a pkg_libs <<<"$(pkg-config --libs "${libs[@]}")"
flags=(-std=c++17 -O1 -g -Wall -Wextra -I. -fno-omit-frame-pointer "${pkg_cflags[@]}")
archive_sources=(archive/Stream.cpp archive/HostPath.cpp archive/HostFile.cpp archive/ArchiveSettings.cpp archive/Keystream.cpp
                 archive/Unpack.cpp archive/Archive.cpp archive/Member.cpp archive/Routed.cpp tools/Packer.cpp)
game_sources=(kit/core.cpp kit/backend_sdl.cpp kit/backend_headless.cpp kit/message_box.cpp kit/render.cpp kit/text.cpp kit/sound.cpp kit/sound_decode.cpp kit/sjis.cpp
              framework/SaveData.cpp framework/Input.cpp framework/TextFile.cpp framework/Ranking.cpp
              framework/GameState.cpp framework/Owners.cpp board/Music.cpp
              tools/genassets/Canvas.cpp tools/genassets/Encode.cpp tools/genassets/AssetSet.cpp
              tools/genassets/Synth.cpp)

# An object is stale when its source or any header it read is newer.
stale() {
  local o=$1 s=$2
  [ -e "$o" ] && [ -e "$o.d" ] || return 0
  [ "$s" -nt "$o" ] && return 0
  local dep
  for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$o.d"); do
    [ "$dep" -nt "$o" ] && return 0
  done
  return 1
}
object_of() { echo "$out/obj/$(echo "${1%.cpp}" | tr / _).o"; }

# The shared code once, as objects instrumented for coverage.
pids=()
for s in "${archive_sources[@]}" "${game_sources[@]}"; do
  o=$(object_of "$s")
  if stale "$o" "$s"; then
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -MMD -MF "$o.d" -c "$s" -o "$o" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$(nproc)" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
archive_objects=() game_objects=()
for s in "${archive_sources[@]}"; do archive_objects+=("$(object_of "$s")"); done
for s in "${game_sources[@]}"; do game_objects+=("$(object_of "$s")"); done

link=(-fsanitize=address,undefined "${archive_objects[@]}")
clang++ "${flags[@]}" "${link[@]}" tests/archive/fuzz/make_seeds.cpp -lpthread -o "$out/make_seeds"
clang++ "${flags[@]}" "${link[@]}" "${game_objects[@]}" tests/fuzz/make_game_seeds.cpp \
  "${pkg_libs[@]}" -lpthread -o "$out/make_game_seeds"
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"
ASAN_OPTIONS=detect_leaks=1 "$out/make_game_seeds" "$out/seeds"

# Target name -> source, seed folder, time, leak check, longest input.
describe() {
  case $1 in
    archive_open) seeds=archive ;;
    key_file | option_file | hiscore_file) seeds=${1%_file} ;;
    track_config) seeds=track ;;
    *) seeds=$1 ;;
  esac
  case $1 in
    archive_open | unpack | paths | streams)
      src=tests/archive/fuzz/fuzz_$1.cpp seconds=${FUZZ_SECONDS:-25} leaks=0 max_len=0 ;;
    *) src=tests/fuzz/fuzz_$1.cpp seconds=${FUZZ_SECONDS:-15} leaks=1 max_len=65536 ;;
  esac
}

for target in "${targets[@]}"; do
  describe "$target"
  extra=()
  [ "$src" = "${src#tests/fuzz/}" ] || extra=("${game_objects[@]}" "${pkg_libs[@]}")
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$src" "${archive_objects[@]}" "${extra[@]}" \
    -lpthread -o "$out/fuzz_$target"
done

run() {
  local target=$1 src seeds seconds leaks max_len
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

status=0
running=()
for target in "${targets[@]}"; do
  run "$target" &
  running+=($!)
  if [ ${#running[@]} -ge "$jobs" ]; then
    wait "${running[0]}" || status=1
    running=("${running[@]:1}")
  fi
done
for p in "${running[@]}"; do wait "$p" || status=1; done
exit $status
