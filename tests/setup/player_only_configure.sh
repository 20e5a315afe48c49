#!/usr/bin/env bash
# The player-only build a disk maker runs: configured as though GoogleTest
# and Google Benchmark were not installed, the project still configures,
# says that it leaves the tests and benchmarks out, and offers the player
# and the kit. Configures only (about ten seconds); nothing is compiled.
#
# usage: player_only_configure.sh SOURCE_DIR GENERATOR
set -euo pipefail
source=$1 generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source" -B "$work" -G "$generator" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 || fail "configure: $(tail -20 "$work/configure.log")"
grep -q "GoogleTest not found (libgtest-dev, libgmock-dev): the tests are not built" "$work/configure.log" ||
  fail "no word of the tests being left out: $(cat "$work/configure.log")"
grep -q "Google Benchmark not found (libbenchmark-dev): the benchmarks are not built" "$work/configure.log" ||
  fail "no word of the benchmarks being left out"
cmake --build "$work" --target help >"$work/targets.txt"
grep -qw "larkspin" "$work/targets.txt" && grep -qw "larkspin-kit" "$work/targets.txt" || fail "no player or kit target"
grep -qE "app_tests|kit_frames_tests|gfx_bench|engine_bench" "$work/targets.txt" && fail "a test or benchmark target is left"
echo "PASS: without GoogleTest and Google Benchmark the player and the kit configure alone"
