#!/usr/bin/env bash
# Soak: drives the real player for MINUTES minutes under its own Xvfb (with
# xcompmgr, so the layered path runs), a PulseAudio null sink and a system
# tray, in a folder of real and broken music, and reports what went wrong.
#
# usage: scripts/soak.sh MINUTES [--asan]
#   plays build/larkspin, or build-asan/larkspin with --asan; logs, the
#   recording and the action log go to build[-asan]/soak/.
#
# Every half second the track changes (B, now and then Z); in between come
# seeks (arrow keys), volume steps, a pause and its resume, a stop and a play,
# a visit to the credits (the maximise button) and back, and a hide and
# restore through the tray icon. Meanwhile it watches from outside:
#   crashes   the player's exit status, and AddressSanitizer / LeakSanitizer /
#             UndefinedBehaviorSanitizer reports in its log
#   hangs     a visible window whose picture stays the same for 2 s. The
#             pointer moves on and off a skin button every step, so a player
#             that draws frames always changes its picture (the button
#             lights up and fades; in the credits they scroll)
#   memory    resident set size (VmRSS) every 10 s, from the first step to
#             the end; over the last half of the run (from the mean of the
#             second quarter to the mean of the last) it must not grow by
#             more than the allowance (under AddressSanitizer its quarantine
#             of freed memory, capped, fills in the first quarter)
#   sound     the sink's monitor is recorded (8 kHz mono): gaps (digital
#             silence over 1 s outside a pause or a stop, which no entry of
#             the fixture makes), a mixer that went quiet for good, and
#             dropouts (10 to 300 ms of silence cut into loud sound in the
#             middle of a track) are listed with the actions around them;
#             underruns are counted from PulseAudio's log
#   window    steps at which the window was not viewable though it should be
#   tray      the icon must dock, and every hide through it must hide
# Exit 0 when there was no crash, hang, lost window, sanitizer report,
# unclean exit, gap, silent mixer, memory growth or tray fault; 1 otherwise;
# 77 when a tool, the player or the music is missing. Dropouts and
# underruns are reported, not judged: they follow the machine's load.
set -u
cd "$(dirname "$0")/.."
repo=$PWD

usage() { echo "usage: scripts/soak.sh MINUTES [--asan]" >&2; exit 2; }
[ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ] || usage
minutes=$1
build=build
case ${2:-} in "") ;; --asan) build=build-asan ;; *) usage ;; esac
player=$repo/$build/larkspin
kit=$repo/$build/larkspin-kit
pak=$repo/$build/data.pak
out=$repo/$build/soak
export X11_SELECTION_OWNER=$repo/$build/tests/x11_selection_owner

# The end-to-end scripts' helpers: the skin's pixels, screenshots compared
# with them, the compositor, the check of a log for sanitizer reports.
# shellcheck source=../tests/e2e/e2e_lib.sh
. "$repo/tests/e2e/e2e_lib.sh"
skip() { echo "soak: SKIP: $*" >&2; exit 77; }
note() { echo "soak: $*"; }
[ -x "$player" ] || skip "no player at $player (build it first)"
[ -x "$kit" ] && [ -f "$pak" ] || skip "no larkspin-kit or data.pak in $build (build it first)"
for tool in Xvfb xcompmgr trayer xdotool xwininfo import md5sum pulseaudio pactl pacat parec sox lame od awk; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done
modules=(/usr/share/games/gl-117/music/*.s3m /usr/share/games/frozen-bubble/snd/*.xm)
[ -f "${modules[0]}" ] || skip "no Debian modules (gl-117-data, fb-music-high)"

mkdir -p "$out"
rm -rf "${out:?}"/*

# --- Services, stopped on every way out ------------------------------------------
xvfb_pid= pulse_pid= keep_pid= comp_pid= tray_pid= player_pid= rec_pid= scratch=
stop_pid() {  # politely, then after 5 s for good
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  local pid
  for pid in $player_pid $rec_pid $tray_pid $comp_pid $keep_pid $pulse_pid $xvfb_pid; do stop_pid "$pid"; done
  player_pid= rec_pid= tray_pid= comp_pid= keep_pid= pulse_pid= xvfb_pid=
  [ -n "$scratch" ] && rm -rf "$scratch"
  scratch=
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A private runtime folder and home, so nothing of the machine's own sound or
# display is touched; no client may start a sound server behind our back.
scratch=$(mktemp -d /tmp/larkspin-soak.XXXXXX) || skip "mktemp"
chmod 700 "$scratch"
export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE WAYLAND_DISPLAY
printf 'autospawn = no\n' >"$scratch/client.conf"
export PULSE_CLIENTCONFIG=$scratch/client.conf

# wait_for TRIES PID COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# giving up early when PID has ended.
wait_for() {
  local tries=$1 pid=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 200 "$xvfb_pid" test -s "$scratch/display" || skip "Xvfb did not start (see $out/xvfb.log)"
export DISPLAY=:$(head -1 "$scratch/display")
pulseaudio -v --log-time=1 --daemonize=no --system=no --exit-idle-time=-1 -n --log-target=stderr \
  --load="module-null-sink sink_name=cap" --load=module-native-protocol-unix >"$out/pulse.log" 2>&1 &
pulse_pid=$!
wait_for 200 "$pulse_pid" pactl info || skip "PulseAudio did not start (see $out/pulse.log)"
pactl set-default-sink cap || skip "PulseAudio has no null sink"
# An idle null sink sleeps up to 2 s between wake-ups, so a stream that
# connects (the ALSA plugin connects anew after every underrun) is heard only
# that much later. A stream of zeros keeps it at a device's latency: an
# underrun then costs what it would cost on a sound card.
pacat --latency-msec=20 -d cap /dev/zero 2>"$out/pacat.log" &
keep_pid=$!
start_compositor
has_window() { xwininfo -root -children | grep -q "$1"; }
trayer --edge top --align left --widthtype pixel --width 100 --heighttype pixel --height 24 >"$out/trayer.log" 2>&1 &
tray_pid=$!
wait_for 200 "$tray_pid" has_window '"panel": ("panel" "trayer")' || skip "trayer did not start"

# --- The music: real, short, silent and broken files, and one M3U entry for
# a file that is not there. Each quiet entry sits between two that sound and
# is silent for well under a half-second step: a seek back and a previous key
# may land on the same silent entry twice running (it plays out and the player
# steps forward again), and even that must stay under a second of silence. ----------
music=$scratch/music
mkdir -p "$music/modules" "$music/made"
cp "${modules[@]}" "$music/modules/"
{
  sox -n -r 44100 -c 2 "$music/made/tone.ogg" synth 6 sine 440 vol 0.5 &&
    sox -n -r 48000 -c 1 "$music/made/sweep.wav" synth 4 sine 200-2000 vol 0.5 &&
    sox -n -r 44100 -c 2 "$scratch/mp3-source.wav" synth 5 sine 660 vol 0.5 &&
    lame --quiet -b 128 "$scratch/mp3-source.wav" "$music/made/tone.mp3" &&
    sox -n -r 44100 -c 2 "$music/made/short.wav" synth 0.3 sine 880 vol 0.5 &&
    sox -n -r 44100 -c 2 -b 16 "$music/made/silent.wav" trim 0 0.2
} >"$out/sox.log" 2>&1 || skip "sox or lame could not make the fixtures (see $out/sox.log)"
head -c 60000 /dev/urandom >"$music/made/random.xm"
: >"$music/made/zero.mod"
head -c 3000 "$music/made/tone.ogg" >"$music/made/truncated.ogg"
sounding=("$music"/modules/* "$music"/made/tone.ogg "$music"/made/sweep.wav "$music"/made/tone.mp3)
quiet=(made/random.xm made/short.wav made/zero.mod made/silent.wav made/missing.ogg made/truncated.ogg)
{
  echo "#EXTM3U"
  for i in "${!sounding[@]}"; do
    echo "${sounding[i]#"$music"/}"
    [ "$i" -lt ${#quiet[@]} ] && echo "${quiet[i]}"
  done
} >"$music/disk.m3u"
entries=$(grep -vc '^#' "$music/disk.m3u")
note "music: $entries entries in disk.m3u, ${#quiet[@]} of them broken, silent, very short or missing"

# --- The player ----------------------------------------------------------------------
# The sound monitor is recorded from before the player starts; every time in
# the action log is seconds since the recording's first sample, so that an
# action and what it did to the sound line up. The recorder takes up to a
# second or so to connect: the clock is set from the first samples written,
# which a short record latency makes arrive within tens of milliseconds.
parec --latency-msec=20 -d cap.monitor --rate=8000 --channels=1 --format=s16le \
  >"$out/sound.raw" 2>"$out/parec.log" &
rec_pid=$!
wait_for 200 "$rec_pid" test -s "$out/sound.raw" || skip "parec recorded nothing (see $out/parec.log)"
t0=$(awk -v t="$(date +%s.%N)" -v b="$(stat -c %s "$out/sound.raw")" 'BEGIN { printf "%.3f", t - b / 16000 }')
now() { awk -v t0="$t0" -v t="$(date +%s.%N)" 'BEGIN { printf "%.2f", t - t0 }'; }
act() { echo "$(now) $*" >>"$out/actions.log"; }

# AddressSanitizer keeps freed memory in a quarantine, so that a use after
# free is caught, and the quarantine's growth shows in the resident set until
# it is full. Capped here, it fills within the first quarter of the run,
# which the growth leaves out; its churn makes the resident set swing more,
# hence the larger allowance.
quarantine_mib=32
growth_allowance_kib=$((4 * 1024))
[ "$build" = build-asan ] && growth_allowance_kib=$((8 * 1024))
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=$quarantine_mib LSAN_OPTIONS=suppressions=$repo/tests/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1
(cd "$music" && exec "$player" "$music") >"$out/player.log" 2>&1 &
player_pid=$!
act "start $player"
wid=
for _ in $(seq 600); do
  wid=$(xdotool search --name '^Larkspin\[one\]$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 "$player_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$wid" ] || fail "no player window within 60 s"

wx= wy=
window_state() {  # sets wx, wy; prints the map state
  local info
  info=$(xwininfo -id "$wid" 2>/dev/null) || return 1
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  sed -n 's/.*Map State: *//p' <<<"$info"
}
rest() { xdotool mousemove $((wx + rest_x)) $((wy + rest_y)); }
hover() { xdotool mousemove $((wx + 86)) $((wy + 195)); }  # the previous button
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) sleep 0.1 click 1 sleep 0.1 mousemove $((wx + rest_x)) $((wy + rest_y)); }
key() { xdotool key "$@"; }
picture() { import -window "$wid" -depth 8 rgba:- 2>/dev/null | md5sum | cut -c1-32; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$player_pid/status" 2>/dev/null; }
# The main (GUI) thread's state and CPU ticks, for the hang report.
gui_thread() { awk '{ print "state " $3 ", cpu ticks " $14 + $15 }' "/proc/$player_pid/task/$player_pid/stat" 2>/dev/null; }
tray_click() {  # BUTTON: a click on the docked icon
  xdotool mousemove $((${icon% *} + 4)) $((${icon#* } + 4)) click "$1"
}

tray_icon() {  # "x y" of the docked icon, or nothing
  xwininfo -root -tree 2>/dev/null | grep '"larkspin-tray"' | grep -oE '\+[0-9]+\+[0-9]+$' | head -1 |
    sed 's/^+\([0-9]*\)+\([0-9]*\)$/\1 \2/'
}
icon=
for _ in $(seq 200); do
  icon=$(tray_icon)
  [ -n "$icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "the notification icon never docked in the tray: no hide and restore through it"
note "tray icon at $icon"
# The intro logo holds still for a while, which the hang watch would take
# for a hang: the driving starts on the cover.
"$kit" pak extract "$pak" "$scratch/skin" >"$out/kit.log" 2>&1 || fail "larkspin-kit could not extract $pak"
cover=$(samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
credits=$(samples "$(skin_file postcover.tga)" "$(skin_file postcoverdata.tga)" "$credits_avoid" "$rest_x $rest_y")
window_state >/dev/null
rest
wait_scene cover "$cover" >/dev/null
act "the cover shows"

# --- Driving ---------------------------------------------------------------------------
# One step per half second (on a loaded machine a step may take longer), in
# cycles of 40 steps (20 s). Keys are sent only in the cover scene: any key
# ends the credits at once.
start_time=$(date +%s)
end_time=$((start_time + 60 * minutes))
load_start=$(cut -d' ' -f1 /proc/loadavg)
step=0 changes=0 hangs=0 lost=0 unhidden=0 crashed= frozen_since= frozen_reported= last_picture=
rss_start= rss_end= rss_max=0 rss_at=0
scene=cover  # cover, credits, hidden
held=        # pause, stop or nothing: how the sound was last held
record_rss() {  # every 10 s: the player's resident set, in KiB, in rss.log
  local r
  [ "$(date +%s)" -ge "$rss_at" ] || return 0
  rss_at=$(($(date +%s) + 10))
  r=$(rss_kib)
  [ -n "$r" ] || return 0
  echo "$(($(date +%s) - start_time)) $r" >>"$out/rss.log"
  [ -z "$rss_start" ] && rss_start=$r
  rss_end=$r
  [ "$r" -gt "$rss_max" ] && rss_max=$r
  return 0
}
next_tick=$(date +%s.%N)
while [ "$(date +%s)" -lt "$end_time" ]; do
  if ! kill -0 "$player_pid" 2>/dev/null; then
    wait "$player_pid"
    crashed=$?
    player_pid=
    act "the player ended by itself with status $crashed"
    break
  fi
  state=$(window_state) || state=gone
  if [ "$scene" != hidden ] && [ "$state" != IsViewable ]; then
    lost=$((lost + 1))
    act "the window is $state, not viewable"
  fi
  phase=$((step % 40))
  [ $((step % 2)) = 0 ] && rest || hover
  case $phase in
    15) click 134 27; scene=credits; act "maximise: credits" ;;
    21) click 60 200; scene=cover; act "click beside the credits: back" ;;
    27) tray_click 1; scene=hidden; act "tray icon, left click: hide" ;;
    30) if [ "$state" != IsUnMapped ]; then
          unhidden=$((unhidden + 1))
          act "TRAY: the window is $state 1.5 s after the hide through the icon"
        fi
        tray_click 3; scene=cover; act "tray icon, right click: restore"
        frozen_since= ;;
  esac
  if [ "$scene" = cover ] && [ "$state" = IsViewable ]; then
    # These steps leave the track as it is, so that what they do is heard.
    case $phase in
      3) key Right Right Right; act "seek forward x3" ;;
      5) key Left; act "seek back" ;;
      11) key c; act "pause"; held=pause ;;
      12) key c; act "resume"; held= ;;
      33) key v; act "stop"; held=stop ;;
      34) key x; act "play"; held= ;;
      *)
        case $phase in
          7) key Down; act "volume down" ;;
          8) key Up; act "volume up" ;;
        esac
        if [ $((step % 7)) = 6 ]; then key z; act "previous"; else key b; act "next"; fi
        changes=$((changes + 1))
        ;;
    esac
  fi
  # Hangs: the picture of a viewable window must change within 2 s.
  if [ "$state" = IsViewable ] && [ "$scene" != hidden ]; then
    p=$(picture)
    t=$(date +%s.%N)
    if [ -n "$p" ] && [ "$p" != "$last_picture" ]; then
      last_picture=$p frozen_since= frozen_reported=
    elif [ -z "$frozen_since" ]; then
      frozen_since=$t frozen_gui=$(gui_thread)
    elif [ -z "$frozen_reported" ] && awk -v a="$frozen_since" -v b="$t" 'BEGIN { exit !(b - a >= 2) }'; then
      hangs=$((hangs + 1)) frozen_reported=1
      act "HANG: the picture has not changed since $(awk -v a="$frozen_since" -v t0="$t0" 'BEGIN { printf "%.2f", a - t0 }') s (GUI thread then: $frozen_gui; now: $(gui_thread))"
    fi
  else
    frozen_since= last_picture=
  fi
  record_rss
  step=$((step + 1))
  next_tick=$(awk -v t="$next_tick" 'BEGIN { printf "%.3f", t + 0.5 }')
  pause=$(awk -v t="$next_tick" -v n="$(date +%s.%N)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$pause"
done
rss_at=0
[ -n "$player_pid" ] && record_rss

# --- The end: back to the cover with the music playing, then close through
# the credits, as a user would ---------------------------------------------------------
exit_status=$crashed
if [ -n "$player_pid" ]; then
  window_state >/dev/null
  case $scene in
    hidden) tray_click 3; act "tray icon, right click: restore"; wait_map_state IsViewable "the end: restored" ;;
    credits) click 60 200; act "click beside the credits: back" ;;
  esac
  [ "$scene" = cover ] || wait_scene cover "$cover" >/dev/null
  case $held in
    pause) key c; act "resume" ;;
    stop) key x; act "play" ;;
  esac
  act "close"
  click 144 27
  wait_scene credits "$credits" >/dev/null
  act "click beside the credits: end"
  click 60 200
  for _ in $(seq 300); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player_pid" 2>/dev/null; then
    act "HANG: still running 30 s after the closing clicks"
    hangs=$((hangs + 1))
    stop_pid "$player_pid"
    exit_status=killed
  else
    wait "$player_pid"
    exit_status=$?
  fi
  player_pid=
fi
sleep 0.5  # what the sound server still holds reaches the recording
stop_pid "$rec_pid"
rec_pid=

# --- Sound: runs of digital silence (|sample| <= 2 of 32767) from the first
# sound (at the latest the first step) to the closing click (the close fades
# out on purpose), leaving out
# each pause and stop up to half a second after its resume or play (the
# sound's way back through the sound server). A gap is a run over 1 s: more
# than any entry of the fixture is silent. A run that reaches the close is a
# mixer that went quiet for good (called so, not a gap). A dropout is a run
# of 10 to 300 ms cut into loud sound (over 3000 within 5 ms on both sides),
# 0.4 s or more after the last action: an underrun, or a block the mixer left
# out (512 frames, 12 ms). A rest in the music fades out first and is not
# counted. Underruns are counted apart: after each one the ALSA plugin
# connects a new stream, which PulseAudio logs. ------------------------------------------
closed_at=$(awk '$2 == "close" { print $1 }' "$out/actions.log")
driven_at=$(awk '/ the cover shows$/ { print $1 }' "$out/actions.log")
od -An -v -td2 -w32 "$out/sound.raw" |
  awk -v rate=8000 -v stop="${closed_at:-1e12}" -v from="${driven_at:-0}" '
    NR == FNR {
      acts[++nacts] = $1
      if (NF == 2 && ($2 == "pause" || $2 == "stop")) heldFrom[++nheld] = $1
      if (NF == 2 && ($2 == "resume" || $2 == "play") && nheld) heldTo[nheld] = $1 + 0.5
      next
    }
    function held(at) {  # whether the sound was held (paused, stopped) then
      while (h < nheld && heldTo[h + 1] != "" && heldTo[h + 1] < at) h++
      return h < nheld && at >= heldFrom[h + 1] && (heldTo[h + 1] == "" || at <= heldTo[h + 1])
    }
    function lastAction(at) {  # runs come in time order, so k only moves on
      while (k < nacts && acts[k + 1] <= at) k++
      return k ? acts[k] : -1
    }
    function loudBefore(from,   j, m) {  # the peak of the 5 ms before sample from
      for (j = from - 40; j < from; j++) if (j >= 0 && ring[j % 512] > m) m = ring[j % 512]
      return m
    }
    function ended(last,   at) {
      at = start / rate
      if (!heard) return  # the silence before the player first sounds
      if (last && run >= rate) printf "quiet %.2f %.2f\n", at, run / rate
      else if (run >= rate) printf "gap %.2f %.2f\n", at, run / rate
      else if (!last && run >= 0.01 * rate && run <= 0.3 * rate && at - lastAction(at) >= 0.4 && entered > 3000) {
        pending = 1; pendingAt = at; pendingLength = run / rate; after = 0; seen = 0
      }
    }
    { for (i = 1; i <= NF && n < stop * rate; i++) {
        # The start-up is silent; by the first step the player must sound.
        if (!heard && n >= from * rate) { heard = 1; run = 0 }
        x = $i < 0 ? -$i : $i
        ring[n % 512] = x
        if (held(n / rate)) {
          # A run that leads into a pause ends there; none starts inside.
          if (run >= rate) ended(0)
          run = 0; pending = 0; n++
          continue
        }
        if (x <= 2) {
          if (run == 0) start = n
          if (++run == 80) entered = loudBefore(start)
        } else {
          if (run >= 80) ended(0)
          run = 0
          heard = 1
        }
        if (pending) {
          if (x > after) after = x
          if (++seen == 40) {
            if (after > 3000) printf "dropout %.2f %.3f\n", pendingAt, pendingLength
            pending = 0
          }
        }
        n++ } }
    END {
      if (!heard) print "silent 0 " n / rate
      else if (run >= 80) ended(1)
    }' "$out/actions.log" - >"$out/silences.log"
recorded=$(awk -v b="$(stat -c %s "$out/sound.raw")" -v c="$closed_at" 'BEGIN { s = b / 16000; printf "%.0f", (c != "" && c < s ? c : s) }')
# Each gap and dropout with the actions from half a second before it to its end.
while read -r kind start length; do
  echo "$kind at $start s, $length s:"
  awk -v a="$start" -v b="$length" '$1 >= a - 0.5 && $1 <= a + b { print "    " $0 }' "$out/actions.log" | head -12
done <"$out/silences.log" >"$out/silences-explained.log"
gaps=$(grep -c '^gap' "$out/silences.log")
quiet=$(grep -E '^(quiet|silent)' "$out/silences.log" | awk '{ print $1 == "silent" ? "no sound at all" : "silent from " $2 " s to the close" }')
dropouts=$(grep -c '^dropout' "$out/silences.log")
# The player's stream: the server's own output's ("Music"), or ALSA's
# plug-in's, which connects anew after every underrun (the server's own
# output keeps its stream through one).
underruns=$(($(grep -cE 'Created input [0-9]+ "(Music|ALSA Playback)"' "$out/pulse.log") - 1))
longest=$(grep '^gap' "$out/silences.log" | sort -k3 -g | tail -1 | awk '{ print $3 " s at " $2 " s" }')

# --- Memory: the growth over the last half of the run, from the mean of the
# samples of its second quarter to the mean of those of its last (a mean, as
# the resident set swings with the track that is loaded) ---------------------------------
read -r rss_mid rss_late < <(awk 'NR == FNR { last = $1; next }
  $1 > last / 4 && $1 <= last / 2 { m += $2; nm++ }
  $1 > 3 * last / 4 { l += $2; nl++ }
  END { if (nm && nl) printf "%d %d\n", m / nm, l / nl }' "$out/rss.log" "$out/rss.log" 2>/dev/null)
growth=
[ -n "$rss_mid" ] && [ -n "$rss_late" ] && growth=$((rss_late - rss_mid))
grew=0
[ -n "$growth" ] && [ "$growth" -gt "$growth_allowance_kib" ] && grew=1

sanitizer=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/player.log")
mib() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }' || echo "n/a"; }
echo
echo "soak summary: $minutes min of $build/larkspin ($entries playlist entries, $step steps)"
echo "  machine load:    1-minute load average $load_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end (on $(nproc) cores)"
echo "  tracks changed:  $changes (next / previous keys sent on the cover, one per half second)"
echo "  actions:         $(wc -l <"$out/actions.log") in $out/actions.log"
echo "  RSS:             start $(mib "$rss_start") (first step), end $(mib "$rss_end"), max $(mib "$rss_max")"
echo "    last half:     $([ -n "$growth" ] && mib "$growth" || echo n/a) of growth, from $(mib "$rss_mid") in the second quarter to $(mib "$rss_late") in the last (allowed: $(mib "$growth_allowance_kib"))"
echo "  sound:           $recorded s recorded up to the close"
echo "    gaps:          $gaps runs of digital silence over 1 s${longest:+ (longest $longest)}"
echo "    mixer:         ${quiet:-sounding up to the close}"
echo "    dropouts:      $dropouts runs of 10 to 300 ms cut into loud sound in the middle of a track"
echo "    underruns:     $underruns (the player's sound stream connected anew, as ALSA's plug-in does after one)"
echo "  hangs:           $hangs (no new frame for 2 s)"
echo "  window lost:     $lost steps with the window not viewable outside a tray hide"
echo "  tray:            $unhidden hides through the icon that left the window shown"
echo "  crashes:         $([ -n "$crashed" ] && echo "the player ended by itself, status $crashed" || echo none)"
echo "  exit status:     $exit_status"
echo "  sanitizer:       $sanitizer reports in $out/player.log"
[ -s "$out/silences.log" ] && { echo "  silences, with the actions around them:"; sed 's/^/    /' "$out/silences-explained.log" | head -80; }
grep -E 'HANG|TRAY' "$out/actions.log" | sed 's/^/  /'
[ -z "$crashed" ] && [ "$hangs" = 0 ] && [ "$lost" = 0 ] && [ "$exit_status" = 0 ] && [ "$sanitizer" = 0 ] &&
  [ "$gaps" = 0 ] && [ -z "$quiet" ] && [ -n "$growth" ] && [ "$grew" = 0 ] && [ "$unhidden" = 0 ]
