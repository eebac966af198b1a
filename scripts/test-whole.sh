#!/usr/bin/env bash
# Runs every test program whole, in one process and in a shuffled order, to prove that no test
# depends on another one or on running alone (ctest runs each test in a process of its own).
#   scripts/test-whole.sh [build-folder]
set -euo pipefail
source "$(dirname "$0")/env.sh"
build="${1:-build}"
case "$build" in /*) ;; *) build="$QUIB_ROOT/$build" ;; esac

export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
logs="$(mktemp -d)"
trap 'rm -rf "$XDG_RUNTIME_DIR" "$logs"' EXIT

programs=$(find "$build/tests" -maxdepth 1 -type f -name '*_tests' -perm -u+x | sort)
failed=0
# A few programs at a time: the integration tests start the program and the emulator themselves.
printf '%s\n' $programs | xargs -P "$(( QUIB_JOBS > 4 ? 4 : QUIB_JOBS ))" -I{} sh -c \
  'p="{}"; n=$(basename "$p"); if "$p" --gtest_shuffle > "'"$logs"'/$n.log" 2>&1; then echo "whole: $n passed"; else echo "whole: $n FAILED"; fi'
for log in "$logs"/*.log; do
  if ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
    failed=1
    echo "---- $(basename "$log" .log) ----"
    grep -E '^\[  FAILED  \]|Failure|Random seed' "$log" | head -40
  fi
done
exit $failed
