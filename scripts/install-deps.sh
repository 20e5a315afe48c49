#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing
# Larkspin needs. Uses sudo when not run as root. Safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # the presets compile through it (cmake/Ccache.cmake), cached in ~/.cache
  ccache
  # libraries the player and the kit link
  libopenmpt-dev libsndfile1-dev libsamplerate0-dev libasound2-dev
  libx11-dev libxext-dev libxrandr-dev libpng-dev libwebp-dev libebur128-dev
  # the session bus (MPRIS) through sd-bus
  libsystemd-dev
  # the sound server's own output (libpulse, loaded on demand: headers only)
  libpulse-dev
  # the skin generator
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  # tests, benchmarks and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  # real music for the engine tests and the demo folder
  gl-117-data fb-music-high sox libsox-fmt-all lame
  # a second loudness meter to hold ours against (ffmpeg's ebur128 filter)
  ffmpeg
  # a minimal Debian root in which a disk must play (tests/e2e/disk_root_e2e.sh)
  debootstrap
  # the release archives, and unpacking them to look inside
  zip unzip
  # end-to-end: a display, sound, and tools to drive and observe them
  xvfb xdotool x11-utils imagemagick xcompmgr trayer xdg-utils
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  # the Windows build: mingw-w64 (posix threads), sources of its libraries,
  # icotool for its icon and cursor, and Wine with the X and sound libraries
  # it loads at run time
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 mingw-w64-tools dpkg-dev xz-utils bzip2
  wine wine64 libwine libxrender1 libxcomposite1 libxrandr2 libxi6 libxcursor1
  libpulse0 icoutils
  # the desktop: a private session bus and an MPRIS client, a tray that
  # offers an ARGB visual, and the install tree's validators; a Wayland
  # session (weston with XWayland) and xrdb for a HiDPI desktop's Xft.dpi
  dbus-daemon dbus-bin playerctl tint2 desktop-file-utils appstream man-db
  weston xwayland x11-xserver-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# scripts/static-deps.sh builds static libraries from Debian's sources: give
# apt a deb-src twin of each binary entry.
deb_sources=/etc/apt/sources.list.d/debian.sources
src_sources=/etc/apt/sources.list.d/larkspin-deb-src.sources
need_update=0
if [ -f "$deb_sources" ] && [ ! -f "$src_sources" ]; then
  sed 's/^Types: deb$/Types: deb-src/' "$deb_sources" | $SUDO tee "$src_sources" >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  if [ "$need_update" -eq 1 ]; then $SUDO apt-get update -qq; fi
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
