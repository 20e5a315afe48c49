#!/usr/bin/env bash
# What the sound path costs: the player plays a tracker module under its own
# Xvfb and a private PulseAudio with a null sink, once through ALSA's
# "default" PCM (LARKSPIN_AUDIO=alsa, the server reached by ALSA's plug-in)
# and once through the server's own output (LARKSPIN_AUDIO=pulse); the CPU
# time of the player and of the sound server over the same window (utime +
# stime of /proc/PID/stat) is printed as percent of one core, with their
# wake-ups a second (voluntary context switches, all threads). A benchmark,
# not a test: nothing here passes or fails.
#
# CPU figures on a shared or virtual machine wander from one minute to the
# next, so the two outputs take turns for ROUNDS rounds and the table gives
# each figure's median. A null sink is not a sound card: the server's own
# share differs on a desktop, the player's does not.
#
# usage: scripts/bench-sound-output.sh [PLAYER] [SECONDS] [ROUNDS]
#        (defaults: build/larkspin, 20, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
player=$(realpath -m "${1:-build/larkspin}")
seconds=${2:-20}
rounds=${3:-5}
module=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
[ -x "$player" ] || { echo "bench-sound-output: no player at $player" >&2; exit 1; }
[ -f "$module" ] || { echo "bench-sound-output: no module at $module (package fb-music-high)" >&2; exit 1; }
for tool in Xvfb pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "bench-sound-output: $tool is not installed" >&2; exit 1; }
done
ticks=$(getconf CLK_TCK)

# CPU ticks of a process so far (utime + stime, fields 14 and 15; the name
# in parentheses may hold spaces, so fields are counted after it).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }

scratch=$(mktemp -d /tmp/larkspin-bench-sound.XXXXXX)
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$scratch"' EXIT

# run OUTPUT: one measurement, appended to the output's results as
# "player% server% total% player-wakeups/s server-wakeups/s".
run() {
  local output=$1 home=$scratch/run
  rm -rf "$home"
  mkdir -p "$home/run" "$home/music"
  chmod 700 "$home/run"
  cp "$module" "$home/music/"
  printf 'autospawn = no\n' >"$home/client.conf"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$home/display") XDG_RUNTIME_DIR=$home/run HOME=$home PULSE_CLIENTCONFIG=$home/client.conf
  pulseaudio --daemonize=no --system=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=cap" \
    --load=module-native-protocol-unix >"$home/pulse.log" 2>&1 &
  local server=$!; pids+=("$server")
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  (cd "$home/music" && LARKSPIN_AUDIO=$output exec "$player") >"$home/player.log" 2>&1 &
  local program=$!; pids+=("$program")
  sleep 6  # start-up and the logo are not what a listener sits through
  pactl list sink-inputs | grep -q 'application.name' ||
    { echo "bench-sound-output: no stream on the server ($output)" >&2; exit 1; }
  local p0 s0 pw0 sw0 p1 s1 pw1 sw1
  p0=$(cpu_ticks "$program"); s0=$(cpu_ticks "$server"); pw0=$(switches "$program"); sw0=$(switches "$server")
  sleep "$seconds"
  p1=$(cpu_ticks "$program"); s1=$(cpu_ticks "$server"); pw1=$(switches "$program"); sw1=$(switches "$server")
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v pw=$((pw1 - pw0)) -v sw=$((sw1 - sw0)) -v t="$ticks" -v d="$seconds" \
    'BEGIN { printf "%.2f %.2f %.2f %.1f %.1f\n", 100 * p / t / d, 100 * s / t / d, 100 * (p + s) / t / d, pw / d, sw / d }' \
    >>"$scratch/$output.results"
  stop_all
}

# row OUTPUT: the median of each column over the rounds, as a table row.
row() {
  local file=$scratch/$1.results column
  local -a cells=()
  for column in 1 2 3 4 5; do
    cells+=("$(awk -v c="$column" '{ print $c }' "$file" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')")
  done
  printf "| %-6s | %6s %% | %6s %% | %6s %% | %9s | %9s |\n" "$1" "${cells[@]}"
}

for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  run alsa
  run pulse
done
echo "$(basename "$module"), ${seconds} s windows, median of $rounds rounds; CPU in percent of one core, wake-ups a second"
echo
printf "| %-6s | %8s | %8s | %8s | %9s | %9s |\n" output player server total "player/s" "server/s"
printf "|--------|----------|----------|----------|-----------|-----------|\n"
row alsa
row pulse
for output in alsa pulse; do
  echo "$output, each round: $(awk '{ printf "%s%s", sep, $3; sep = " " }' "$scratch/$output.results") (total %)"
done
