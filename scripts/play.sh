#!/usr/bin/env bash
# Builds Larkspin and starts it in the demo music folder (build/demo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
bash scripts/make-demo.sh build/demo
cd build/demo
exec ../larkspin
