# Sourced by the stages of scripts/test.d/: build_jobs, the -j of their builds.
# ./test.sh runs them side by side and their builds share one pool of as many
# jobs as the machine has cores: GNU make's jobserver, handed down in MAKEFLAGS,
# which the make under cmake --build joins when given no -j of its own. Run
# alone, a stage builds with every core.
if [[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]]; then
  build_jobs=()
else
  build_jobs=(-j"$(nproc)")
fi
