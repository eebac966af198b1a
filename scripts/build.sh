#!/usr/bin/env bash
# Configures (once) and builds quib and its companions.
#   scripts/build.sh [build-folder] [extra cmake arguments...]
# Default folder: build. Example of a sanitizer build: scripts/build.sh build-asan -DQUIB_SANITIZE=ON
# QUIB_TARGETS="quib lanserver" builds only those targets (and what they need), not the tests.
set -euo pipefail
source "$(dirname "$0")/env.sh"
build="${1:-build}"
shift || true
case "$build" in /*) ;; *) build="$QUIB_ROOT/$build" ;; esac

if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$QUIB_ROOT" -B "$build" -G Ninja "$@"
fi
targets=()
for target in ${QUIB_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j "$QUIB_JOBS" "${targets[@]}"
