#!/usr/bin/env bash
# Formats the game's C++ sources and headers with clang-format 14 and the
# house's .clang-format (another version formats some lines otherwise).
#   scripts/format.sh [-j N] [FILE...]           formats them in place
#   scripts/format.sh --check [-j N] [FILE...]   lists those that are not formatted, exit 1 if any
# Without FILE: every .cpp and .h of the tree that git knows or would add, but
# the little tree that tests/layers checks its include rule on (its includes
# are that test's input). -j N runs N clang-formats at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/format.sh [--check] [-j N] [FILE...]"; exit 2; }
check=0
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1 ;;
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null &&
    "$candidate" --version | grep -qE 'version 14\.'; then
    format=$candidate
    break
  fi
done
[ -n "$format" ] || { echo "format.sh: needs clang-format 14 (scripts/deps.sh --test installs it)"; exit 2; }

list_files() {
  if [ $# -gt 0 ]; then
    printf '%s\n' "$@"
  elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^tests/layers/tree/'
  else
    find . -path './build*' -prune -o -path ./tests/layers/tree -prune -o \
      \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
  fi
}
files=()
while IFS= read -r f; do
  [ -f "$f" ] && files+=("$f")
done < <(list_files "$@" | sort -u)
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$check" = 0 ]; then
  printf '%s\n' "${files[@]}" | xargs -d '\n' -P "$jobs" -n 16 "$format" -i --style=file
  exit 0
fi

# Each file against what clang-format makes of it, side by side; the names of
# those that differ, in order.
unformatted=$(printf '%s\n' "${files[@]}" |
  FORMAT=$format xargs -d '\n' -P "$jobs" -n 1 sh -c '"$FORMAT" --style=file "$1" | cmp -s - "$1" || echo "$1"' sh |
  sort)
if [ -n "$unformatted" ]; then
  echo "$unformatted"
  echo "format.sh: $(echo "$unformatted" | wc -l) files are not formatted; scripts/format.sh formats them"
  exit 1
fi
echo "format.sh: ${#files[@]} files formatted"
