#!/usr/bin/env bash
# The player's start-up as a listener waits for it: the time from starting
# the program to its window on the screen, under Xvfb with a PulseAudio null
# sink, in a folder of 5 tracks and in one of 3,000 tracks in nested folders
# (30 discs of 10 sides of 10 tracks, hard links to one module). Five runs
# each; prints every time and the median. A benchmark, not a test.
#
# usage: scripts/bench-startup.sh [BUILD]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
player=$build/larkspin watch=$build/bench/larkspin-startup-watch
for f in "$player" "$watch"; do [ -x "$f" ] || { echo "bench-startup: no $f (build with benchmarks)" >&2; exit 1; }; done
module=/usr/share/games/gl-117/music/stars.s3m
[ -f "$module" ] || { echo "bench-startup: no module at $module (package gl-117-data)" >&2; exit 1; }

scratch=$(mktemp -d /tmp/larkspin-startup.XXXXXX)
chmod 700 "$scratch"
xvfb= pulse=
trap 'kill $pulse $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT

mkdir -p "$scratch/five" "$scratch/many" "$scratch/run" "$scratch/home"
for i in 1 2 3 4 5; do ln "$module" "$scratch/five/0$i track.s3m" 2>/dev/null || cp "$module" "$scratch/five/0$i track.s3m"; done
for disc in $(seq -w 0 29); do
  for side in $(seq 0 9); do
    mkdir -p "$scratch/many/disc $disc/side $side"
    for t in $(seq -w 0 9); do ln "$scratch/five/01 track.s3m" "$scratch/many/disc $disc/side $side/$t track.s3m"; done
  done
done

export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
unset DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$scratch/display")
pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=cap" \
  --load=module-native-protocol-unix >/dev/null 2>&1 &
pulse=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink cap

# measure NAME FOLDER: five starts, each to its first window.
measure() {
  local times=()
  for _ in 1 2 3 4 5; do times+=("$("$watch" "$player" --new-instance --no-lights "$2")"); sleep 0.5; done
  printf '%-28s %s ms   median %s ms\n' "$1" "${times[*]}" \
    "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)"
}
measure "5 tracks" "$scratch/five"
measure "3000 tracks, nested folders" "$scratch/many"
