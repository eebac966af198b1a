#!/usr/bin/env bash
# Installs what is missing, builds everything and says what can be run.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$QUIB_ROOT/scripts/deps.sh"
"$QUIB_ROOT/scripts/build.sh" build
echo
echo "Built programs (build/bin):"
ls -1 "$QUIB_ROOT/build/bin" 2>/dev/null | sed 's/^/  /' || true
echo "Built shared libraries (build/lib):"
ls -1 "$QUIB_ROOT/build/lib" 2>/dev/null | sed 's/^/  /' || true
echo
echo "quib itself is not built yet; the programs above can be run from build/bin."
