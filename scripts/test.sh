#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets over their seed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default --timeout 600

cmake --preset asan
cmake --build --preset asan
ctest --preset asan --timeout 900

bash scripts/fuzz-smoke.sh
