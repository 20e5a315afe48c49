#!/usr/bin/env bash
# The player's CPU cost as a listener feels it, side by side with peers, in
# one run: each program plays the same tracker module for a while under its
# own Xvfb and PulseAudio null sink; the CPU time of the program, of its X
# server and (on the layered path) of the compositor is sampled from /proc
# over the same window and printed as percent of one core, with the
# program's resident memory. A benchmark, not a test: nothing here passes or
# fails.
#
# A virtual machine's CPU figures wander from one minute to the next, so the
# programs take turns for ROUNDS rounds and the table gives each figure's
# median. CPU time is the scheduler's nanosecond count, summed over threads.
#
# Two floor rows show what any X client pays for 100 frames a second on
# this machine, before it composes or plays anything: bench/
# larkspin-present-floor (built beside the player) waking and reading the
# connection only, and putting 10,000 changed pixels in ten requests.
#
# usage: scripts/bench-cpu.sh [PLAYER] [SECONDS] [ROUNDS]
#        (defaults: build/larkspin, 20, 3)
# Installs its peers from Debian (audacious, openmpt123) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
player=$(realpath -m "${1:-build/larkspin}")
seconds=${2:-20}
rounds=${3:-3}
module=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
[ -x "$player" ] || { echo "bench-cpu: no player at $player" >&2; exit 1; }
floor=$(dirname "$player")/bench/larkspin-present-floor
[ -x "$floor" ] || { echo "bench-cpu: no $floor (build the player's bench targets)" >&2; exit 1; }
[ -f "$module" ] || { echo "bench-cpu: no module at $module (package fb-music-high)" >&2; exit 1; }

need=()
for p in audacious openmpt123 xvfb xcompmgr pulseaudio pulseaudio-utils x11-utils dbus-x11; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# CPU nanoseconds of a process so far, all its threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "-"; }
percent() { awk -v d="$1" -v s="$seconds" 'BEGIN { printf "%.2f", d / s / 1e7 }'; }

scratch=$(mktemp -d /tmp/larkspin-bench.XXXXXX)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$scratch"' EXIT

# run NAME LAYERED COMMAND...: one measurement, appended to the name's
# results as "process X compositor total resident".
run() {
  local name=$1 layered=$2; shift 2
  local home=$scratch/run
  rm -rf "$home"
  mkdir -p "$home/run" "$home/music"
  chmod 700 "$home/run"
  cp "$module" "$home/music/"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
  local xvfb=$!; pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
  (
    export DISPLAY=:$(head -1 "$home/display") XDG_RUNTIME_DIR=$home/run HOME=$home
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=cap" \
      --load=module-native-protocol-unix >/dev/null 2>&1 &
    echo $! >"$home/pulse.pid"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl set-default-sink cap
    comp=
    if [ "$layered" = 1 ]; then
      xcompmgr -n >/dev/null 2>&1 & comp=$!
      echo "$comp" >"$home/comp.pid"
      for _ in $(seq 100); do xwininfo -root -children | grep -q '"xcompmgr"' && break; sleep 0.1; done
    fi
    # A session bus of its own, as a desktop has (Audacious wants one).
    eval "$(dbus-launch --sh-syntax)"
    echo "$DBUS_SESSION_BUS_PID" >"$home/bus.pid"
    cd "$home/music"
    exec "$@" >"$home/program.log" 2>&1
  ) &
  local program=$!; pids+=("$program")
  sleep 6  # start-up and the intro are not what a listener sits through
  local comp=; [ -f "$home/comp.pid" ] && comp=$(cat "$home/comp.pid")
  local p0 x0 c0 p1 x1 c1
  p0=$(cpu_ns "$program"); x0=$(cpu_ns "$xvfb"); c0=$( [ -n "$comp" ] && cpu_ns "$comp" || echo 0)
  sleep "$seconds"
  p1=$(cpu_ns "$program"); x1=$(cpu_ns "$xvfb"); c1=$( [ -n "$comp" ] && cpu_ns "$comp" || echo 0)
  local rss; rss=$(rss_mb "$program")
  local pp xp cp tp
  pp=$(percent $((p1 - p0))); xp=$(percent $((x1 - x0)))
  if [ -n "$comp" ]; then cp=$(percent $((c1 - c0))); else cp="-"; fi
  tp=$(awk -v a="$pp" -v b="$xp" -v c="$cp" 'BEGIN { printf "%.2f", a + b + (c == "-" ? 0 : c) }')
  echo "$pp $xp $cp $tp $rss" >>"$scratch/$name.results"
  kill "$(cat "$home/pulse.pid")" "$(cat "$home/bus.pid")" 2>/dev/null || true
  stop_all
}

# row NAME: the median of each column over the rounds, as a table row.
row() {
  local file="$scratch/$1.results"
  local -a cells=()
  for column in 1 2 3 4 5; do
    cells+=("$(awk -v c="$column" '{ print $c }' "$file" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')")
  done
  printf "| %-44s | %6s %% | %6s %% | %8s | %6s %% | %7s MB |\n" "$1" "${cells[0]}" "${cells[1]}" "${cells[2]}" \
    "${cells[3]}" "${cells[4]}"
}

audacious="Audacious $(dpkg-query -W -f='${Version}' audacious | cut -d- -f1), GTK interface"
shaped="larkspin, shaped path (no compositor)"
layered="larkspin, layered path (xcompmgr -n)"
plain="openmpt123 --batch (no window)"
woken="floor: woken 100 times a second"
shown="floor: 10,000 px shown 100 times a second"
for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  run "$shaped" 0 "$player"
  run "$layered" 1 "$player"
  run "$audacious" 0 audacious --gtk "$(basename "$module")"
  run "$plain" 0 openmpt123 --batch "$(basename "$module")"
  run "$woken" 0 "$floor" 0
  run "$shown" 0 "$floor" 10000 10
done

echo "$(basename "$module"), ${seconds} s windows, median of $rounds rounds, percent of one core"
echo
printf "| %-44s | %8s | %8s | %8s | %8s | %10s |\n" program process "X server" compositor total "resident"
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..46})" "----------" "----------" "----------" "----------" "------------"
for name in "$shaped" "$layered" "$audacious" "$plain" "$woken" "$shown"; do row "$name"; done
