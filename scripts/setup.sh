#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  libwxgtk3.2-dev
  portaudio19-dev libfftw3-dev libcurl4-openssl-dev libexpat1-dev libusb-1.0-0-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3 locales ca-certificates openssl curl
  clang libclang-rt-dev
  sox libsox-fmt-all flac
  libsndfile1-dev libsamplerate0-dev libsoxr-dev libaubio-dev
  fonts-dejavu-core adwaita-icon-theme libpng-dev
  xdotool imagemagick x11-apps
  zip unzip libxml2-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A comma-decimal locale, so the tests can show that project files ignore the process locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null; then
    $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    $SUDO locale-gen >/dev/null || true
  fi
fi
# A test needs it: without it that test would skip, and a skip counts as a pass.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "setup: the de_DE.UTF-8 locale could not be generated" >&2
  exit 1
fi
