#!/usr/bin/env bash
# Installs every Debian package that building, testing and running quib needs.
# Idempotent: when everything is present it returns without touching apt.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # Qt 6 and what it needs to draw text offscreen
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-serialport-dev libqt6svg6 fontconfig fonts-dejavu-core
  # libraries of the platform layers
  libusb-dev libfftw3-dev libzip-dev libssl-dev libpulse-dev libasound2-dev
  # runtime pieces the tests drive: a private PulseAudio daemon, the ALSA-to-PulseAudio bridge,
  # the system trust store tools, a private session bus
  pulseaudio libasound2-plugins ca-certificates openssl dbus-daemon
  # tests and benchmarks; a German locale proves that no number text follows the user's locale
  libgtest-dev libgmock-dev libbenchmark-dev locales
  # fuzz targets: clang with its sanitizer and libFuzzer runtimes (only recommended by clang, so
  # named here)
  clang libclang-rt-14-dev
)

has_test_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && has_test_locale && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! has_test_locale; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
