#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the normal
# build, the Windows build under Wine, a Release (-O3) build of the programs
# that only has to compile cleanly (the optimiser finds warnings the normal
# build does not), the disk's portable Linux player in Debian 11 and 13
# roots, the release archives built twice, the fuzz targets over their seed
# corpora, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a two-minute soak of the player under them.
#
# A skipped test fails the run unless tests/allowed-skips.txt names it: CTest
# counts a skip as a pass. Each stage's wall time is printed at the end, and
# on the way out of a failed run the times of the stages run so far.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_names=() stage_times=()
run_start=$SECONDS
print_times() {
  local i
  echo "== stage times"
  for i in "${!stage_names[@]}"; do printf '   %-28s %5d s\n' "${stage_names[i]}" "${stage_times[i]}"; done
  printf '   %-28s %5d s (%d min)\n' "all" "$((SECONDS - run_start))" "$(((SECONDS - run_start + 30) / 60))"
}
trap print_times EXIT
# stage NAME COMMAND...: runs COMMAND and keeps its wall time.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  stage_names+=("$name") stage_times+=("$((SECONDS - start))")
}
# run_ctest PRESET TIMEOUT: the preset's tests (their whole output kept in the
# report), two at a time, then the skip check over the report. The tests
# that use the display, the sound server or both cores say so (a resource
# lock, two processors), and CTest runs them alone.
run_ctest() {
  local junit=build-$1/ctest-report.xml
  [ "$1" = default ] && junit=build/ctest-report.xml
  ctest --preset "$1" --parallel 2 --timeout "$2" --test-output-size-passed 1000000 --test-output-size-failed 1000000 \
    --output-junit "$PWD/$junit"
  bash scripts/check-skips.sh "$junit" "ctest --preset $1"
}

stage "packages" bash scripts/install-deps.sh

stage "default: build" bash -c 'cmake --preset default && cmake --build --preset default'
stage "default: tests" run_ctest default 600

# The Windows build (cross-built, static) and its tests under Wine; it takes
# the skin and the Linux kit from build/, and compares its player's picture
# with build/larkspin's.
stage "windows: build and tests" bash scripts/windows-test.sh build

# The programs only, as a user's build makes them: no tests, no benchmarks.
stage "release (-O3): build" bash -c 'cmake --preset release && cmake --build --preset release'

# The disk's Linux player as it ships (glibc 2.31, its libraries linked in),
# made into a disk by the portable kit and played in Debian 11 and 13 roots.
stage "portable: build and disk roots" bash scripts/portable-test.sh build

# The release a disk maker downloads, built twice: the same bytes, and what
# it holds makes a disk.
stage "release: twice, same bytes" bash scripts/release-test.sh

stage "fuzz: build and seeds" bash scripts/fuzz-smoke.sh

stage "asan: build" bash -c 'cmake --preset asan && cmake --build --preset asan'
stage "asan: tests" run_ctest asan 900

# Two minutes of the real player under AddressSanitizer, driven as a user
# would: track changes, seeks, pauses, the credits and the tray.
stage "asan: soak" bash scripts/soak.sh 2 --asan
echo "== all stages passed"
