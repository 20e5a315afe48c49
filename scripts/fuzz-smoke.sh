#!/usr/bin/env bash
# Builds the fuzz targets with clang and replays each one's seed corpus, so
# a reader that crashes on a known input fails the test run. Long fuzzing
# sessions: build-fuzz/fuzz/<target> fuzz/corpus/<target> -max_total_time=600
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target larkspin_fuzzers
shopt -s nullglob
status=0
for target in build-fuzz/fuzz/*; do
  name=$(basename "$target")
  corpus=fuzz/corpus/$name
  [ -d "$corpus" ] || continue
  if "$target" -runs=0 "$corpus" >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz-smoke: $name replayed $(ls "$corpus" | wc -l) seeds"
  else
    echo "fuzz-smoke: $name FAILED on its seed corpus"; tail -30 "build-fuzz/$name.log"; status=1
  fi
done
exit $status
