#!/usr/bin/env bash
# Builds the Windows player and kit: build-windows/larkspin.exe and
# build-windows/larkspin-kit.exe, statically linked (installs its packages
# with apt; the first run also cross-builds the libraries, about 8 minutes,
# cached for later runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
echo "windows-build: $(pwd)/build-windows/larkspin.exe and larkspin-kit.exe"
