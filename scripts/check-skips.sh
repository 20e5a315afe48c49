#!/usr/bin/env bash
# Fails when a test of a CTest run was skipped and is not on the list of
# allowed skips (tests/allowed-skips.txt). CTest counts a skip as a pass: a
# GoogleTest GTEST_SKIP, a script's exit 77 (SKIP_RETURN_CODE), a program
# it cannot find and a disabled test all leave the run green. A GoogleTest
# program registered as one test (the cross build's, under Wine) reports its
# skipped tests only in its output, as "[  SKIPPED ] Suite.Test".
#
# usage: scripts/check-skips.sh JUNIT_XML WHAT
#   JUNIT_XML: what `ctest --output-junit` wrote; WHAT names the run.
set -euo pipefail
junit=$1 what=$2
allowed=$(dirname "$0")/../tests/allowed-skips.txt
[ -s "$junit" ] || { echo "FAIL: $what: no CTest report at $junit" >&2; exit 1; }

# One line per skip: the test's name, a tab, what the test said about it.
skips=$(awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\x27", s)
    gsub(/&amp;/, "\\&", s); return s
  }
  function attribute(line, key,   m) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
  }
  # A parameterised GoogleTest name carries its parameter after "  # ".
  function bare(name) { sub(/  # .*/, "", name); return name }
  function report() {
    if (name == "") return
    if (status == "notrun" || status == "disabled") print name "\t" (said != "" ? said : status " (" why ")")
    name = ""
  }
  /<testcase / {
    report()
    name = bare(unescape(attribute($0, "name"))); status = attribute($0, "status"); said = ""; why = status
    next
  }
  /<skipped / { why = unescape(attribute($0, "message")); next }
  /<\/testcase>/ { report(); next }
  name != "" {
    line = unescape($0)
    sub(/^[ \t]*<system-out>/, "", line)
    # What a script says before its exit 77, or the message of GTEST_SKIP().
    if (said == "" && line ~ /^SKIP: /) said = line
    if (said == "" && line ~ /: Skipped$/) { getline nextLine; said = "Skipped: " unescape(nextLine) }
    # A skip inside a program that ran as one test: the per-test line ends
    # with its time, the summary repeats the name alone.
    if (status == "run" && line ~ /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/) {
      split(line, word, " "); inner[word[4]] = 1
    }
  }
  END {
    report()
    for (test in inner) print test "\tGTEST_SKIP inside a program CTest counted as passed"
  }' "$junit" | sort -u)

[ -z "$skips" ] && { echo "-- $what: no test skipped"; exit 0; }
status=0
while IFS=$'\t' read -r test said; do
  reason=$(awk -v t="$test" '!/^#/ && $1 == t { $1 = ""; sub(/^ +/, ""); print; exit }' "$allowed")
  if [ -n "$reason" ]; then
    echo "-- $what: $test skipped, as allowed: $reason"
  else
    echo "FAIL: $what: $test was skipped ($said); only the tests in tests/allowed-skips.txt may skip" >&2
    status=1
  fi
done <<<"$skips"
exit $status
