#!/usr/bin/env bash
# Builds the fuzz targets with clang and replays each one's seed corpus, so
# a reader that crashes, or runs into undefined behaviour (the fuzz build
# stops at the first report), on a known input fails the test run. Every
# target must have its corpus. Long fuzzing sessions:
#   build-fuzz/fuzz/<target> fuzz/corpus/<target> -max_total_time=600
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target larkspin_fuzzers
shopt -s nullglob
status=0 targets=0
for target in build-fuzz/fuzz/*; do
  # The folder also holds the build's own subfolders.
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  targets=$((targets + 1))
  corpus=fuzz/corpus/$name
  if [ ! -d "$corpus" ] || [ -z "$(ls "$corpus")" ]; then
    echo "fuzz-smoke: $name FAILED: no seeds in $corpus"; status=1
    continue
  fi
  if "$target" -runs=0 "$corpus" >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz-smoke: $name replayed $(ls "$corpus" | wc -l) seeds"
  else
    echo "fuzz-smoke: $name FAILED on its seed corpus"; tail -30 "build-fuzz/$name.log"; status=1
  fi
done
[ "$targets" -gt 0 ] || { echo "fuzz-smoke: FAILED: no fuzz target was built"; status=1; }
exit $status
