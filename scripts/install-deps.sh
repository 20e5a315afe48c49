#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing
# Larkspin needs. Uses sudo when not run as root. Safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # libraries the player and the kit link
  libopenmpt-dev libsndfile1-dev libsamplerate0-dev libasound2-dev libkissfft-dev
  libx11-dev libxext-dev libxrandr-dev libpng-dev libwebp-dev
  # the skin generator
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  # tests, benchmarks and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  # real music for the engine tests and the demo folder
  gl-117-data fb-music-high sox libsox-fmt-all lame
  # a minimal Debian root in which a disk must play (tests/e2e/disk_root_e2e.sh)
  debootstrap
  # end-to-end: a display, sound, and tools to drive and observe them
  xvfb xdotool x11-utils imagemagick xcompmgr trayer xdg-utils
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
