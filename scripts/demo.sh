#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests) and starts quib on the emulated
# analyzer, sweeping continuously.
#   scripts/demo.sh
# The demo's program folder is build/demo-home (settings, logs and the emulator's settings live
# there; change what the analyzer meets with QUIB_HOME=build/demo-home build/bin/quib-emulator).
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$QUIB_ROOT/scripts/deps.sh"
# The programs listed below and the emulated analyzer; the tests are built by scripts/test.sh.
QUIB_TARGETS="quib quib-emulator usb_emulator lanserver lantester zoca drawlet" "$QUIB_ROOT/scripts/build.sh" build
cd "$QUIB_ROOT"

home="$QUIB_ROOT/build/demo-home"
QUIB_BUILD="$QUIB_ROOT/build" "$QUIB_ROOT/scripts/emulator-home.sh" "$home"

cat <<'TEXT'

Built into build/:
  build/bin/quib           the analyzer program
  build/bin/quib-emulator  changes what the emulated analyzer meets (quib-emulator help)
  build/lib/emulator/      the emulated analyzer, as a libusb-0.1 library
  build/bin/lanserver      lends an analyzer on this machine's USB bus to TCP clients (port 56789)
  build/bin/lantester      sends test requests to a lanserver and shows the answers
  build/bin/zoca           installs, shows and removes the ZOCA root certificate
  build/lib/drawlet.so     the SVG background plug-in
TEXT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<TEXT

There is no display here, so quib (a window program) cannot be shown. Run this script again
from a desktop session, or on a virtual display:

  xvfb-run -a scripts/demo.sh        (Debian package xvfb; Ctrl+C ends it)

or start it by hand on any display:

  QUIB_HOME=$home build/bin/quib -csweep
TEXT
  exit 0
fi

cat <<TEXT

Starting quib on the emulated analyzer (program folder $home), sweeping continuously.
Release "Continuous" to stop after the running sweep; close the window to end.
While it runs, other things can be connected, for example:
  QUIB_HOME=$home build/bin/quib-emulator dut short
TEXT
# -csweep presses "Continuous" once the window is shown, as a user would. The settings stay in
# the program folder from one run to the next.
QUIB_HOME="$home" exec "$QUIB_ROOT/build/bin/quib" -csweep
