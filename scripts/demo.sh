#!/usr/bin/env bash
# Installs what is missing, builds everything and says what can be run.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$QUIB_ROOT/scripts/deps.sh"
"$QUIB_ROOT/scripts/build.sh" build
cd "$QUIB_ROOT"
cat <<'TEXT'

Built into build/:
  build/bin/lanserver      lends an analyzer on this machine's USB bus to TCP clients (port 56789)
  build/bin/lantester      sends test requests to a lanserver and shows the answers
  build/bin/zoca           installs, shows and removes the ZOCA root certificate
  build/lib/drawlet.so     the SVG background plug-in
  build/lib/emulator/      the emulated analyzer, as a libusb-0.1 library
  build/bin/quib-emulator  changes what the emulated analyzer meets (quib-emulator help)

The analyzer program quib itself is not part of this build yet. To try the bridge on the
emulated analyzer (needs a desktop for the two windows):

  LD_LIBRARY_PATH=build/lib/emulator build/bin/lanserver -d &
  build/bin/lantester            # then Connect and Send

and zoca without touching the system's certificate stores:

  ZOCA_STORE_DIR=$(mktemp -d) build/bin/zoca
TEXT
