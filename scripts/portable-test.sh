#!/usr/bin/env bash
# The disk's Linux player as listeners get it: the portable build (a Debian 11
# system root, the third-party libraries linked in statically) of the player
# and the kit, a disk made with them, played in a minimal Debian 11 root
# (glibc 2.31, the oldest desktops the disk promises to play on) and in a
# Debian 13 root (the newest), each holding only the X, Xext and ALSA
# libraries every desktop has.
#
# usage: scripts/portable-test.sh [HOST_BUILD]
#   HOST_BUILD  the ordinary build whose skin archive and build-time tools
#               are used (default: build)
# The system root, the static libraries and the Debian roots are made once
# and then taken from their caches. Exit 0 when both roots played the disk;
# a skip (no root rights, a tool missing) fails here as any other outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
host=$(realpath "${1:-build}")
[ -f "$host/data.pak" ] || { echo "portable-test: no $host/data.pak: build the default preset first" >&2; exit 1; }

cmake --preset portable -DLARKSPIN_HOST_BUILD="$host"
cmake --build --preset portable --target larkspin larkspin-kit

for suite in bullseye trixie; do
  echo "== the disk in a Debian $suite root"
  status=0
  LARKSPIN_DISK_SUITE=$suite bash tests/e2e/disk_root_e2e.sh build-portable/larkspin-kit build-portable/larkspin \
    "$host/data.pak" "build-portable/disk-root-$suite" || status=$?
  if [ "$status" != 0 ]; then
    echo "portable-test: the disk did not pass in the $suite root (status $status; logs in build-portable/disk-root-$suite)" >&2
    exit 1
  fi
done
