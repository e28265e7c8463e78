#!/usr/bin/env bash
# The sound streaming thread under ThreadSanitizer: only that test, in its own build.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/jobs.sh
# The other ThreadSanitizer stage builds in the same folder, maybe at the same time.
mkdir -p build-tsan
exec 9>build-tsan/.build-lock
flock 9
cmake --preset tsan >/dev/null
cmake --build --preset tsan "${build_jobs[@]}" --target sound_stream_tests
flock -u 9
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" SDL_AUDIODRIVER=dummy \
  ./build-tsan/tests/sound/sound_stream_tests
