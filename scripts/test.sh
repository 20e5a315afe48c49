#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the normal
# build, the Windows build under Wine, a Release (-O3) build that only has
# to compile cleanly (the optimiser finds warnings the normal build does
# not), the fuzz targets over their seed corpora, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a two-minute soak of
# the player under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default --timeout 600

# The Windows build (cross-built, static) and its tests under Wine; it takes
# the skin and the Linux kit from build/.
bash scripts/windows-test.sh build

cmake --preset release
cmake --build --preset release

bash scripts/fuzz-smoke.sh

cmake --preset asan
cmake --build --preset asan
ctest --preset asan --timeout 900

# Two minutes of the real player under AddressSanitizer, driven as a user
# would: track changes, seeks, pauses, the credits and the tray.
bash scripts/soak.sh 2 --asan
