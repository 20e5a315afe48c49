#!/usr/bin/env bash
# The player's CPU cost as a listener feels it, side by side with peers, in
# one run: each program plays the same tracker module for a while under its
# own Xvfb and PulseAudio null sink; the CPU time of the program, of its X
# server and (on the layered path) of the compositor is sampled from /proc
# over the same window and printed as percent of one core, with the
# program's resident memory. A benchmark, not a test: nothing here passes or
# fails.
#
# usage: scripts/bench-cpu.sh [PLAYER] [SECONDS]   (defaults: build/larkspin, 20)
# Installs its peers from Debian (audacious, openmpt123) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
player=$(realpath -m "${1:-build/larkspin}")
seconds=${2:-20}
module=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
[ -x "$player" ] || { echo "bench-cpu: no player at $player" >&2; exit 1; }
[ -f "$module" ] || { echo "bench-cpu: no module at $module (package fb-music-high)" >&2; exit 1; }

need=()
for p in audacious openmpt123 xvfb xcompmgr pulseaudio pulseaudio-utils x11-utils dbus-x11; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "-"; }
percent() { awk -v d="$1" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / t / s }'; }

scratch=$(mktemp -d /tmp/larkspin-bench.XXXXXX)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$scratch"' EXIT

# run NAME LAYERED COMMAND...: one measurement; prints a table row.
run() {
  local name=$1 layered=$2; shift 2
  local home=$scratch/$name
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
  p0=$(cpu_ticks "$program"); x0=$(cpu_ticks "$xvfb"); c0=$( [ -n "$comp" ] && cpu_ticks "$comp" || echo 0)
  sleep "$seconds"
  p1=$(cpu_ticks "$program"); x1=$(cpu_ticks "$xvfb"); c1=$( [ -n "$comp" ] && cpu_ticks "$comp" || echo 0)
  local rss; rss=$(rss_mb "$program")
  local pp xp cp tp
  pp=$(percent $((p1 - p0))); xp=$(percent $((x1 - x0)))
  if [ -n "$comp" ]; then cp=$(percent $((c1 - c0))); else cp="-"; fi
  tp=$(awk -v a="$pp" -v b="$xp" -v c="$cp" 'BEGIN { printf "%.2f", a + b + (c == "-" ? 0 : c) }')
  printf "| %-44s | %6s %% | %6s %% | %8s | %6s %% | %7s MB |\n" "$name" "$pp" "$xp" "$cp" "$tp" "$rss"
  kill "$(cat "$home/pulse.pid")" "$(cat "$home/bus.pid")" 2>/dev/null || true
  stop_all
}

echo "$(basename "$module"), ${seconds} s windows, percent of one core"
echo
printf "| %-44s | %8s | %8s | %8s | %8s | %10s |\n" program process "X server" compositor total "resident"
printf "|%s|%s|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..46})" "----------" "----------" "----------" "----------" "------------"
run "larkspin, shaped path (no compositor)" 0 "$player"
run "larkspin, layered path (xcompmgr -n)" 1 "$player"
run "Audacious $(dpkg-query -W -f='${Version}' audacious | cut -d- -f1), GTK interface" 0 audacious --gtk "$(basename "$module")"
run "openmpt123 --batch (no window)" 0 openmpt123 --batch "$(basename "$module")"
