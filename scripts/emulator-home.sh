#!/usr/bin/env bash
# Prepares a program folder in which quib runs on the emulated analyzer.
#   scripts/emulator-home.sh DIR
# DIR gets the emulated USB library (a link to the build's, as libusb0.so, the name quib looks
# for in its program folder), unless it has one already an emulator.ini with every setting at
# its default (change them with quib-emulator or by editing the file), and unless it has one a
# QUIB.ini that says it is not quib's first start there. Run quib with QUIB_HOME=DIR. The build folder is $QUIB_BUILD, else build/ of this repository; it must hold
# a build (scripts/build.sh).
#
# This is the one place that seeds a program folder (the demo and the tests call it), so whatever quib needs to start on the emulator without first-start questions is
# added here.
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: scripts/emulator-home.sh DIR" >&2
  exit 2
fi
home="$1"
build="${QUIB_BUILD:-$QUIB_ROOT/build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
library="$build/lib/emulator/libusb0.so"
tool="$build/bin/quib-emulator"
for file in "$library" "$tool"; do
  if [ ! -e "$file" ]; then
    echo "emulator-home: $file is missing; build first (scripts/build.sh)" >&2
    exit 1
  fi
done

mkdir -p "$home"
home="$(cd "$home" && pwd)"
ln -sfn "$library" "$home/libusb0.so"

# The defaults as the emulator itself states them, so this file never drifts from it.
if [ ! -e "$home/emulator.ini" ]; then
  settings="$(QUIB_HOME="$home" "$tool" show)"
  printf '%s\n' "$settings" | sed -n 's/^\([A-Za-z]*=[^ ]*\)   (default)$/\1/p' > "$home/emulator.ini.tmp"
  if [ ! -s "$home/emulator.ini.tmp" ]; then
    rm -f "$home/emulator.ini.tmp"
    echo "emulator-home: $tool did not list its settings" >&2
    exit 1
  fi
  mv "$home/emulator.ini.tmp" "$home/emulator.ini"
fi

# Without an instrument settings file quib starts for the first time and asks about
# overclocking. These lines are all it needs not to: the model, and the two USB settings without
# which the model's first-start defaults would be applied. The emulated codec's clock is exact,
# so the sample-rate calibration a user would measure for it is known beforehand: its rate in
# both modes with the factor 1; without it quib asks for that calibration at every start. quib
# writes the whole file when it ends.
if [ ! -e "$home/QUIB.ini" ]; then
  rate="$(grep -i '^SampleRate=' "$home/emulator.ini" | tail -n 1 | cut -d= -f2 | tr -d ' \r')"
  case "$rate" in '' | *[!0-9]*) rate=48000 ;; esac
  printf 'QUIB=3\r\nUSB_EnergyMode=2\r\nUSB_MinTimermult=30\r\n' > "$home/QUIB.ini.tmp"
  printf 'QUIB_SampleRate=%s\r\nSA_SampleRate=%s\r\nFrameRateFactor=1.00000000000000E+000\r\nSampleRateCalibrated=1\r\n' \
    "$rate" "$rate" >> "$home/QUIB.ini.tmp"
  mv "$home/QUIB.ini.tmp" "$home/QUIB.ini"
fi

# An emulated analyzer's program folder asks no update service at start: the version check goes
# to a port of this machine where nothing answers, and fails at once.
if [ ! -e "$home/update.ini" ]; then
  printf 'VersionAddress=https://127.0.0.1:1/versioninfo.txt\r\n' > "$home/update.ini"
fi
