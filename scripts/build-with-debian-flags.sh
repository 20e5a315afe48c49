#!/usr/bin/env bash
# Builds everything the way a Debian package would: a plain CMake build
# (no preset) with the distribution's hardening flags from dpkg-buildflags,
# as debhelper passes them (CPPFLAGS folded into the compiler flags).
# Warnings are errors here too, so a flag that brings a new warning fails.
# usage: scripts/build-with-debian-flags.sh [BUILD_DIR]   (default build-debian)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-debian}
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DLARKSPIN_WERROR=ON -DLARKSPIN_BUILD_BENCH=OFF
cmake --build "$out"
