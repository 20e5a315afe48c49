#!/usr/bin/env bash
# The player's CPU cost as a listener feels it, side by side with peers, in
# one run. Each row plays the same tracker module for a while under its own
# Xvfb, PulseAudio null sink and session bus; the CPU time of the program,
# its X server, the compositor (composited rows), the sound server and the
# session bus is taken over the same window and printed as percent of one
# core, with the program's resident memory and the wake-ups a second of
# the program and of the sound server (voluntary context switches, every
# thread): what a sound path that writes small blocks often costs beyond
# its CPU time. A benchmark, not a test:
# nothing here passes or fails.
#
# Fair to every row:
# - CPU time is each process's own utime + stime (/proc/PID/stat), which
#   keeps the time of threads that ended during the window.
# - Every program plays at 44.1 kHz, the player's rate.
# - After the window, two seconds of the null sink are recorded: a row whose
#   program did not play (no output opened, or it exited) says "no" in the
#   "playing" column and its figures mean nothing.
# - The shown rows run once without and under two compositors (xcompmgr -n,
#   and picom, which repaints only what was damaged), the player's shaped
#   and layered paths.
# A virtual machine's CPU figures wander from one minute to the next, so the
# rows take turns for ROUNDS rounds and the table gives each figure's median.
# The goals below the table compare rows within each round (a row against
# its peers measured a minute apart, not against their medians), so a slow
# stretch of the machine weighs on both sides of a comparison alike.
#
# The floor rows show what any X client pays for 100 frames a second on
# this machine before it composes or plays anything: the player's own
# presentation code waking and reading the connection only, and putting
# 10,000 changed pixels in ten requests; and the same with none of our code
# (plain Xlib), so the floor cannot hide waste of ours.
#
# usage: scripts/bench-cpu.sh [PLAYER] [SECONDS] [ROUNDS] [ROW-PATTERN]
#        (defaults: build/larkspin, 15, 3, every row; ROW-PATTERN is an
#        extended regular expression over the row names)
# The floor programs come from build/bench (BENCH_DIR). Installs its peers
# from Debian (audacious, openmpt123) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
player=$(realpath -m "${1:-build/larkspin}")
seconds=${2:-15}
rounds=${3:-3}
only=${4:-.}
bench_dir=$(realpath -m "${BENCH_DIR:-build/bench}")
module=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
[ -x "$player" ] || { echo "bench-cpu: no player at $player" >&2; exit 1; }
floor=$bench_dir/larkspin-present-floor
bare=$bench_dir/larkspin-bare-floor
for program in "$floor" "$bare"; do
  [ -x "$program" ] || { echo "bench-cpu: no $program (build the bench targets)" >&2; exit 1; }
done
[ -f "$module" ] || { echo "bench-cpu: no module at $module (package fb-music-high)" >&2; exit 1; }

need=()
for p in audacious openmpt123 xvfb xcompmgr picom xdotool trayer pulseaudio pulseaudio-utils x11-utils dbus-x11 sox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

ticks_per_second=$(getconf CLK_TCK)
# CPU ticks of a process so far, user and system, its ended threads too;
# 0 for no process.
cpu_ticks() {
  [ -n "$1" ] && [ -r "/proc/$1/stat" ] || { echo 0; return; }
  # The name in parentheses may hold spaces: count fields after it.
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
switches() {
  [ -n "$1" ] && [ -d "/proc/$1" ] || { echo 0; return; }
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "-"; }
percent() { awk -v d="$1" -v s="$seconds" -v t="$ticks_per_second" 'BEGIN { printf "%.2f", 100 * d / t / s }'; }

scratch=$(mktemp -d /tmp/larkspin-bench.XXXXXX)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$scratch"' EXIT

# The rows: name, then how it runs (see run). Each name's results file
# gathers one line per round.
rows=(
  "larkspin shown, shaped path|plain|-|$player"
  "larkspin shown, layered path|composited|-|$player"
  "larkspin shown, layered path, picom|picom|-|$player"
  "larkspin hidden in the tray|tray|-|$player"
  "larkspin shown, shaped, ALSA output|plain|LARKSPIN_AUDIO=alsa|$player"
  "larkspin hidden, ALSA output|tray|LARKSPIN_AUDIO=alsa|$player"
  "Audacious, GTK interface|plain|-|audacious --gtk MODULE"
  "Audacious, GTK interface, composited|composited|-|audacious --gtk MODULE"
  "Audacious, GTK interface, picom|picom|-|audacious --gtk MODULE"
  "openmpt123 --batch at 44.1 kHz (no window)|plain|-|openmpt123 --batch --samplerate 44100 MODULE"
  "floor: woken 100 times a second|plain|-|$floor 0"
  "floor: 10,000 px shown 100 times a second|plain|-|$floor 10000 10"
  "floor: 10,000 px, composited|composited|-|$floor 10000 10"
  "floor: 10,000 px, picom|picom|-|$floor 10000 10"
  "bare floor: 10,000 px in plain Xlib|plain|-|$bare 10000 10"
)

# hide_in_tray: clicks the player's minimise button once its icon has
# docked, and waits until the window is unmapped.
hide_in_tray() {
  local wid info wx wy
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Larkspin' 2>/dev/null | head -1)
    [ -n "$wid" ] && xdotool search --classname '^larkspin-tray$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -n "$wid" ] || return 1
  info=$(xwininfo -id "$wid")
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  xdotool mousemove $((wx + 124)) $((wy + 27)) sleep 0.2 click 1 sleep 0.2 mousemove 0 600
  for _ in $(seq 50); do
    xwininfo -id "$wid" | grep -q 'Map State: IsUnMapped' && return 0
    sleep 0.1
  done
  return 1
}

# run NAME SETUP ENV COMMAND: one measurement, appended to the name's
# results as "process X compositor sound bus total resident wake-ups
# server-wake-ups playing".
run() {
  local name=$1 setup=$2 env=$3 command=${4//MODULE/$(basename "$module")}
  local home=$scratch/run
  rm -rf "$home"
  mkdir -p "$home/run" "$home/music"
  chmod 700 "$home/run"
  cp "$module" "$home/music/"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$home/display" >/dev/null 2>&1 &
  local xvfb=$!; pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$home/display") XDG_RUNTIME_DIR=$home/run HOME=$home
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=cap" \
    --load=module-native-protocol-unix >/dev/null 2>&1 &
  local pulse=$!; pids+=("$pulse")
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink cap
  local comp= tray=
  if [ "$setup" = composited ]; then
    xcompmgr -n >/dev/null 2>&1 & comp=$!; pids+=("$comp")
    for _ in $(seq 100); do xwininfo -root -children | grep -q '"xcompmgr"' && break; sleep 0.1; done
    sleep 0.3  # the selection follows the window
  fi
  if [ "$setup" = picom ]; then
    picom --backend xrender --config /dev/null --no-fading-openclose >/dev/null 2>&1 & comp=$!; pids+=("$comp")
    sleep 1.5
  fi
  if [ "$setup" = tray ]; then
    trayer --edge top --align left --widthtype pixel --width 100 --heighttype pixel --height 24 >/dev/null 2>&1 &
    tray=$!; pids+=("$tray")
    for _ in $(seq 100); do xwininfo -root -children | grep -q '"trayer"' && break; sleep 0.1; done
  fi
  # A session bus of its own, as a desktop has (Audacious wants one; the
  # player offers its media controls on it).
  local bus_line bus
  bus_line=$(dbus-launch --sh-syntax)
  eval "$bus_line"
  bus=$DBUS_SESSION_BUS_PID; pids+=("$bus")
  (
    cd "$home/music"
    [ "$env" = - ] || export "${env?}"
    # shellcheck disable=SC2086  # the command is words
    exec $command >"$home/program.log" 2>&1
  ) &
  local program=$!; pids+=("$program")
  sleep 6  # start-up and the intro are not what a listener sits through
  if [ "$setup" = tray ] && ! hide_in_tray; then echo "bench-cpu: $name: the window did not hide" >&2; fi
  local before=() after=() pid
  for pid in "$program" "$xvfb" "$comp" "$pulse" "$bus"; do before+=("$(cpu_ticks "$pid")"); done
  local w0 sw0 w1 sw1
  w0=$(switches "$program"); sw0=$(switches "$pulse")
  sleep "$seconds"
  for pid in "$program" "$xvfb" "$comp" "$pulse" "$bus"; do after+=("$(cpu_ticks "$pid")"); done
  w1=$(switches "$program"); sw1=$(switches "$pulse")
  local rss playing=-
  rss=$(rss_mb "$program")
  if [[ $name != *floor* ]]; then
    timeout 2 parec -d cap.monitor --raw --format=s16le --rate=44100 --channels=2 >"$home/heard.raw" 2>/dev/null || true
    local level
    level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$home/heard.raw" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
    playing=$(awk -v r="${level:-0}" 'BEGIN { print (r > 0.01 ? "yes" : "no") }')
    kill -0 "$program" 2>/dev/null || playing=no
  fi
  local cells=() i total=0
  for i in 0 1 2 3 4; do
    cells+=("$(percent $((after[i] - before[i])))")
  done
  [ -n "$comp" ] || cells[2]="-"
  total=$(printf '%s\n' "${cells[@]}" | awk '$1 != "-" { s += $1 } END { printf "%.2f", s }')
  local wakeups
  wakeups=$(awk -v w=$((w1 - w0)) -v sw=$((sw1 - sw0)) -v d="$seconds" 'BEGIN { printf "%.0f %.0f", w / d, sw / d }')
  echo "${cells[*]} $total $rss $wakeups $playing" >>"$scratch/${name//[^A-Za-z0-9]/_}.results"
  if [[ $name == Audacious* ]] && [ ! -s "$scratch/decoder" ]; then
    # Audacious loads every input plugin; the song's codec names the one
    # that decodes it.
    audtool --current-song-tuple-data codec >"$scratch/decoder" 2>/dev/null || true
  fi
  stop_all
  unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID
}

# row NAME: the median of each column over the rounds, as a table row; the
# "playing" column says yes only when every round played.
row() {
  local file="$scratch/${1//[^A-Za-z0-9]/_}.results" column
  [ -f "$file" ] || return 0
  local -a cells=()
  for column in 1 2 3 4 5 6 7 8 9; do
    cells+=("$(awk -v c="$column" '{ print $c }' "$file" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')")
  done
  local playing
  playing=$(awk '{ print $10 }' "$file" | sort -u | paste -sd/)
  printf "| %-42s | %7s | %7s | %7s | %7s | %7s | **%5s** | %5s MB | %7s | %7s | %-7s |\n" "$1" "${cells[@]}" \
    "$playing"
}

for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  for spec in "${rows[@]}"; do
    IFS='|' read -r name setup env command <<<"$spec"
    [[ $name =~ $only ]] || continue
    run "$name" "$setup" "$env" "$command"
  done
done

echo "$(basename "$module"), ${seconds} s windows, median of $rounds rounds, percent of one core"
[ -s "$scratch/decoder" ] && echo "Audacious's decoder called it: $(head -1 "$scratch/decoder")"
echo
printf "| %-42s | %7s | %7s | %7s | %7s | %7s | %9s | %8s | %7s | %7s | %-7s |\n" \
  program process "X" compose sound bus total resident "woken/s" "server" playing
echo "|--------------------------------------------|---------|---------|---------|---------|---------|-----------|----------|---------|---------|---------|"
for spec in "${rows[@]}"; do row "${spec%%|*}"; done

# goal NAME ROW PEER [PEER]: ROW's total minus its peers' in each round that
# ran them all; the median margin, the rounds' range, and how many rounds
# met the goal (a margin of 0 or below).
goal() {
  local name=$1 row=$2
  shift 2
  local files=("$scratch/${row//[^A-Za-z0-9]/_}.results") peer
  for peer in "$@"; do files+=("$scratch/${peer//[^A-Za-z0-9]/_}.results"); done
  for peer in "${files[@]}"; do [ -f "$peer" ] || return 0; done
  # Column 6 of each round's line is its total; paste lines up the rounds.
  paste -d' ' "${files[@]}" | awk -v n=$# '{ m = $6; for (i = 1; i <= n; ++i) m -= $(6 + 10 * i); print m }' |
    sort -g | awk -v name="$name" '
      { m[NR] = $1; if ($1 <= 0) ++met }
      END {
        if (NR > 0) printf "| %-58s | %+6.2f | %+6.2f .. %+6.2f | %d of %d |\n", name, m[int((NR + 1) / 2)], m[1], m[NR], met, NR
      }'
}

goals=$(
  goal "shown, shaped <= Audacious + floor" "larkspin shown, shaped path" \
    "Audacious, GTK interface" "floor: 10,000 px shown 100 times a second"
  goal "shown, layered <= both composited (xcompmgr)" "larkspin shown, layered path" \
    "Audacious, GTK interface, composited" "floor: 10,000 px, composited"
  goal "shown, layered <= both under picom" "larkspin shown, layered path, picom" \
    "Audacious, GTK interface, picom" "floor: 10,000 px, picom"
  goal "hidden in the tray <= Audacious" "larkspin hidden in the tray" "Audacious, GTK interface"
  goal "sound path alone (hidden) <= openmpt123 at 44.1 kHz" "larkspin hidden in the tray" \
    "openmpt123 --batch at 44.1 kHz (no window)"
)
if [ -n "$goals" ]; then
  echo
  echo "Goals, round by round: the row's total minus its peers' (percent of one core; met at 0 or below)"
  echo
  printf "| %-58s | %6s | %16s | %6s |\n" goal median "rounds' range" met
  echo "|------------------------------------------------------------|--------|------------------|--------|"
  echo "$goals"
fi
