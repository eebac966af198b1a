#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh [build-folder] [extra cmake arguments...]
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$QUIB_ROOT/scripts/deps.sh"
build="${1:-build}"
"$QUIB_ROOT/scripts/build.sh" "$@"
case "$build" in /*) ;; *) build="$QUIB_ROOT/$build" ;; esac

export QT_QPA_PLATFORM=offscreen
# A private runtime folder: local sockets of the tests never meet the user's session.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
ctest --test-dir "$build" --output-on-failure -j "$QUIB_JOBS"
