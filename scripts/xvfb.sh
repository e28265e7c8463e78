# Sourced by the test scripts: start_xvfb SCREEN (e.g. 640x480x24) starts an
# Xvfb for this shell alone and exports DISPLAY; stop_xvfb ends it.
#
# X servers in other network namespaces cannot see each other's (abstract)
# sockets, so -displayfd alone would give every namespace display 0, and
# servers of one number share files: the keymap they compile at start, the
# socket in /tmp/.X11-unix (through which a client in another namespace reaches
# the server). A number is taken machine-wide by a lock on /tmp/.X<n>-lock,
# which the system drops with its holders, past any number whose socket is
# there; tests/support/Xserver.cpp takes its numbers the same way.
start_xvfb() {
  local screen=$1 t n lock ready
  ready=$(mktemp)
  for t in $(seq 0 1999); do
    n=$((100 + ($$ * 7 + t) % 900))
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    lock=/tmp/.X$n-lock
    { exec {xvfb_lock_fd}<>"$lock"; } 2>/dev/null || continue  # another user's lock file
    # Still the file of that name: not one that its last holder removed meanwhile.
    if flock -n "$xvfb_lock_fd" &&
       [ "$(stat -c %i "$lock" 2>/dev/null)" = "$(stat -L -c %i "/proc/$$/fd/$xvfb_lock_fd")" ]; then
      printf '%10d\n' $$ >"$lock"
      : >"$ready"
      Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
      xvfb_pid=$!
      # The server writes its number once it takes clients.
      for _ in $(seq 600); do
        [ -s "$ready" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
      if [ "$(head -n1 "$ready")" = "$n" ]; then
        rm -f "$ready"
        xvfb_lock=$lock
        export DISPLAY=:$n
        return 0
      fi
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      rm -f "$lock"
    fi
    exec {xvfb_lock_fd}>&-
  done
  rm -f "$ready"
  return 1
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$xvfb_lock"
  exec {xvfb_lock_fd}>&-
  xvfb_pid=
}
