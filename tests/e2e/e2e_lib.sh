# Shared by the end-to-end scripts (player_e2e.sh, disk_root_e2e.sh): the
# services they start (a private Xvfb, PulseAudio with a null sink whose
# monitor is recorded, a compositor, a system tray), the cleanup that stops
# them on every way out, and the helpers that look at the screen and listen
# to the recording. Sourced, not run.
#
# The sourcing script sets `out` (the folder for logs and screenshots) before
# it calls anything here; e2e_scratch sets `scratch`. Screens are
# 1280 x 1024; the player's window is found by its name, window_name (an
# xdotool pattern), and is the cover's 430 x 248, centred.

skip() { echo "SKIP: $*"; exit 77; }
fail() {
  # Also called inside command substitutions: the message goes to stderr and
  # the main shell is told to end, which runs the cleanup there.
  echo "FAIL: $*" >&2
  [ -s "$out/player.log" ] && sed "s/^/  player: /" "$out/player.log" | tail -30 >&2
  kill -TERM $$
  exit 1
}
note() { echo "-- $*"; }

# Every service this script starts is stopped on every way out.
xvfb_pid= pulse_pid= keep_pid= comp_pid= tray_pid= player_pid= rec_pid= watchdog_pid= scratch= bus_pid= other_pid=
cleanup() {
  local pid
  for pid in $rec_pid $other_pid $player_pid $tray_pid $comp_pid $bus_pid $keep_pid $pulse_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null
  done
  for pid in $rec_pid $other_pid $player_pid $tray_pid $comp_pid $bus_pid $keep_pid $pulse_pid $xvfb_pid; do
    # A process that ignores the polite request is killed after 5 s.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [ -n "$scratch" ] && rm -rf "$scratch"
  [ -n "$watchdog_pid" ] && kill "$watchdog_pid" 2>/dev/null
}

# e2e_guard SECONDS: the cleanup runs on every way out, and a run that is
# stuck as a whole ends after SECONDS, before CTest's timeout kills the
# script without its cleanup. Each wait has its own guard besides.
e2e_guard() {
  local seconds=$1
  trap cleanup EXIT
  trap 'exit 1' INT TERM HUP
  trap "echo \"FAIL: still running after $seconds s\" >&2; exit 1" USR1
  main_pid=$$
  ( trap 'kill $sleeper 2>/dev/null; exit 0' TERM
    sleep "$seconds" & sleeper=$!
    wait "$sleeper" && kill -USR1 "$main_pid" ) &
  watchdog_pid=$!
}

# e2e_scratch: a private folder for the run, with a private runtime folder
# (mode 700, as PulseAudio wants) and home, so that nothing of the machine's
# own sound or display setup is touched or used.
e2e_scratch() {
  scratch=$(mktemp -d /tmp/larkspin-e2e.XXXXXX) || fail "mktemp"
  chmod 700 "$scratch"
  export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
  unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  # No client may start a sound server of its own behind our back.
  printf 'autospawn = no\n' >"$scratch/client.conf"
  export PULSE_CLIENTCONFIG=$scratch/client.conf
}

# --- The skin ----------------------------------------------------------------------
# skin_file NAME: a file of the skin extracted into skin_dir (by default
# $scratch/skin).
skin_file() {
  local f
  f=$(find "${skin_dir:-$scratch/skin}" -name "$1" | head -1)
  [ -n "$f" ] || fail "the skin has no $1"
  echo "$f"
}
# The pictures' pixels and the screen's: tga_size, tga_rows, samples,
# mismatches, and the rectangles the samples avoid.
# shellcheck source=../support/skin_pixels.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/skin_pixels.sh"

# doubled_matches ONE TWO BOX: TWO, the window at scale 2, is ONE, the same
# frame at scale 1, with every pixel a whole 2 x 2 block (the picture
# sampled at the blocks' other corner is the same picture) and, halved,
# equal to ONE outside BOX "x0 y0 x1 y1" (the moving ticker).
doubled_matches() {
  local one=$1 two=$2 box=$3 blocks differ
  convert "$two" -sample 50% "$scratch/even.png"
  convert "$two" -crop 859x495+1+1 +repage -sample 50% "$scratch/odd.png"
  blocks=$(compare -metric AE "$scratch/even.png" "$scratch/odd.png" null: 2>&1)
  [ "$blocks" = 0 ] || fail "$blocks pixels of the 2x window are not whole 2 x 2 blocks"
  convert "$scratch/even.png" -fill black -draw "rectangle ${box// /,}" "$scratch/two-masked.png"
  convert "$one" -fill black -draw "rectangle ${box// /,}" "$scratch/one-masked.png"
  differ=$(compare -metric AE "$scratch/one-masked.png" "$scratch/two-masked.png" "$out/difference.png" 2>&1)
  [ "$differ" = 0 ] || fail "$differ pixels of the 2x window, halved, differ from the 1x window (see $out/difference.png)"
}

# --- Services: display, sound, compositor ------------------------------------------
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || skip "Xvfb did not start (see $out/xvfb.log)"
  export DISPLAY=:$(head -1 "$scratch/display")
  xwininfo -root >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer"
  note "display $DISPLAY"
}

# start_sound [NATIVE-PROTOCOL-ARGUMENTS]: the sound server, its clients'
# default sink the null sink "cap"; the arguments go to its socket module.
# An idle null sink wakes up only every 2 s or so, and a recording of it
# gets no samples meanwhile; a stream of zeros keeps it running, so that a
# second of recording holds a second of sound.
start_sound() {
  pulseaudio --daemonize=no --system=no --exit-idle-time=-1 -n --log-target=stderr \
    --load="module-null-sink sink_name=cap" --load="module-native-protocol-unix ${1:-}" \
    >"$out/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 200); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse_pid" 2>/dev/null || break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || skip "PulseAudio did not start (see $out/pulse.log)"
  pactl set-default-sink cap || skip "PulseAudio has no null sink"
  pacat --latency-msec=20 -d cap /dev/zero 2>"$out/pacat.log" &
  keep_pid=$!
}

# await_window PID PATTERN NAME: the program NAME (its log $out/NAME.log),
# running as PID, has made a window the root's children line PATTERN matches
# within 20 s.
await_window() {
  for _ in $(seq 200); do
    xwininfo -root -children 2>/dev/null | grep -q "$2" && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  fail "$3 did not start (see $out/$3.log)"
}

# start_compositor: xcompmgr, once it owns the compositing selection: the
# player looks for that owner when it starts, and the compositor's window
# shows up before it takes the selection. X11_SELECTION_OWNER names the
# build's tests/x11_selection_owner.
start_compositor() {
  [ -x "${X11_SELECTION_OWNER:-}" ] || fail "no x11_selection_owner at '${X11_SELECTION_OWNER:-}' (X11_SELECTION_OWNER)"
  xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
  comp_pid=$!
  for _ in $(seq 200); do
    "$X11_SELECTION_OWNER" _NET_WM_CM_S0 >/dev/null 2>&1 && return 0
    kill -0 "$comp_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "xcompmgr never took the compositing selection _NET_WM_CM_S0 (see $out/xcompmgr.log)"
}

start_tray() {
  trayer --edge top --align left --widthtype pixel --width 100 --heighttype pixel --height 24 \
    >"$out/trayer.log" 2>&1 &
  tray_pid=$!
  await_window "$tray_pid" '"panel": ("panel" "trayer")' trayer
}

# A session bus of our own, at the usual place in the runtime folder.
start_bus() {
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$out/dbus.log" 2>&1 &
  bus_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/bus" ] && return 0
    kill -0 "$bus_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "dbus-daemon did not start (see $out/dbus.log)"
}

# A tray that asks its icons for a 32-bit visual: tint2 with a panel of a
# colour no icon of ours has, under the compositor.
panel_colour=3A8F5A
start_argb_tray() {
  # tint2 waits for a window manager's desktop count before it shows a panel.
  xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1280, 1024"
  printf '%s\n' 'rounded = 0' 'border_width = 0' "background_color = #$panel_colour 100" \
    'border_color = #000000 0' 'panel_items = S' 'panel_size = 100% 30' 'panel_position = top left horizontal' \
    'panel_background_id = 1' 'systray_padding = 2 2 4' 'systray_icon_size = 24' >"$scratch/tint2rc"
  tint2 -c "$scratch/tint2rc" >"$out/tint2.log" 2>&1 &
  tray_pid=$!
  await_window "$tray_pid" '"tint2": ("tint2"' tint2
}

# find_window CLASS WHAT: "X Y", the screen position of the top-left of a
# shown window whose class is CLASS (the notification icon, the menu),
# within 20 s.
find_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --classname "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
      return 0
    fi
    sleep 0.1
  done
  fail "$2"
}
# wait_menu_gone WHAT: the player's menu is gone within 10 s.
wait_menu_gone() {
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -q '"larkspin-menu"' || return 0
    sleep 0.1
  done
  fail "$1: the menu was still open 10 s later"
}
find_icon() { find_window larkspin-tray "the notification icon never docked in the tray"; }

wid= wx= wy=
window_name='^Larkspin\[one\]$'
# start_player [WORKING_FOLDER [PROGRAM [ARGUMENT...]]]: the player (by
# default started in the music folder) and its window, checked.
start_player() {
  local cwd=${1:-$music} program=${2:-$player}
  shift $(( $# < 2 ? $# : 2 ))
  (cd "$cwd" && exec "$program" "$@") >"$out/player.log" 2>&1 &
  player_pid=$!
  wid=
  for _ in $(seq 300); do
    wid=$(xdotool search --name "$window_name" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended before its window appeared"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window named $window_name within 30 s"
  local info ww wh depth
  for _ in $(seq 100); do
    info=$(xwininfo -id "$wid" 2>/dev/null)
    grep -q 'Map State: IsViewable' <<<"$info" && break
    sleep 0.1
  done
  grep -q 'Map State: IsViewable' <<<"$info" || fail "the window was never shown"
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  ww=$(sed -n 's/.*Width: *//p' <<<"$info")
  wh=$(sed -n 's/.*Height: *//p' <<<"$info")
  depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
  [ "$ww" = 430 ] && [ "$wh" = 248 ] || fail "the window is ${ww}x$wh, not the cover's 430x248"
  [ "$wx" = $(( (1280 - 430) / 2 )) ] && [ "$wy" = $(( (1024 - 248) / 2 )) ] ||
    fail "the window at $wx,$wy is not centred on the 1280x1024 screen"
  note "window $wid at $wx,$wy ${ww}x$wh, depth $depth"
  if [ -n "$comp_pid" ]; then [ "$depth" = 32 ] || fail "a window of depth $depth under a compositor, not layered"
  else [ "$depth" = 24 ] || fail "a window of depth $depth without a compositor, not shaped"; fi
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))
}

# --- Observing the picture ------------------------------------------------------------
# shot NAME: a screenshot of the whole screen; prints its file. Screenshots
# are numbered in order (the count lives in a file: this runs in subshells).
shot() {
  local n f
  n=$(( $(cat "$scratch/shots" 2>/dev/null || echo 0) + 1 ))
  echo "$n" >"$scratch/shots"
  f=$out/$(printf "%03d" "$n")-$1.png
  import -window root "$f" || fail "import could not take a screenshot"
  echo "$f"
}
# wait_scene NAME SAMPLES: screenshots until every sample matches (120
# tries, only a guard against a hang); prints the matching screenshot.
wait_scene() {
  local f bad
  for _ in $(seq 120); do
    f=$(shot "$1")
    bad=$(mismatches "$f" "$2")
    [ -z "$bad" ] && { echo "$f"; return 0; }
    [ -n "$player_pid" ] && ! kill -0 "$player_pid" 2>/dev/null && break
    rm -f "$f"
    sleep 0.2
  done
  f=$(shot "$1-never")
  echo "$(mismatches "$f" "$2" | head -8)" >&2
  fail "the $1 scene never showed (last screenshot $f; mismatching samples above)"
}
# credits_box SHOT: a digest of the credits' box on the screen.
credits_box() { convert "$1" -crop "255x114+$(( wx + 160 ))+$(( wy + 119 ))" +repage -depth 8 rgb:- | md5sum; }
# window_crop SHOT OUT: the window and a margin of 20 pixels.
window_crop() { convert "$1" -crop "470x288+$(( wx - 20 ))+$(( wy - 20 ))" +repage "$2"; }

# --- Observing the sound -----------------------------------------------------------------
# record SECONDS: the null sink's output for that long; prints the file.
record() {
  local n f
  n=$(( $(cat "$scratch/recordings" 2>/dev/null || echo 0) + 1 ))
  echo "$n" >"$scratch/recordings"
  f=$out/sound-$(printf "%03d" "$n").wav
  parec -d cap.monitor --file-format=wav "$f" 2>>"$out/parec.log" &
  rec_pid=$!
  sleep "$1"
  kill -INT "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=
  echo "$f"
}
# rms FILE: the RMS amplitude (0..1), or nothing when the recording holds
# less than half a second (the recorder may take a moment to connect).
rms() {
  sox "$1" -n stat 2>&1 |
    awk '/^Samples +read/ { n = $3 } /^RMS +amplitude/ { r = $3 } END { if (n >= 44100 && r ~ /^[0-9.]+$/) print r }'
}
pitch() { sox "$1" -n remix 1 stat 2>&1 | awk '/^Rough +frequency/ { print $3 }'; }
# tone_share FILE HZ: the part (0 to 1) of the recording's RMS within 10 %
# of HZ: near 1 for a steady tone of that pitch, whatever silence the
# recording holds besides; near 0 for a tone of another pitch.
tone_share() {
  local all band
  all=$(sox "$1" -n remix 1 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
  band=$(sox "$1" -n remix 1 sinc -n 8192 "$(awk -v f="$2" 'BEGIN { printf "%d-%d", f * 0.9, f * 1.1 }')" stat 2>&1 |
    awk '/^RMS +amplitude/ { print $3 }')
  awk -v a="$all" -v b="$band" 'BEGIN { if (a > 0 && b != "") printf "%.3f", b / a }'
}
# is_tone FILE HZ: the recording is (mostly) the tone of that pitch.
is_tone() { awk -v s="$(tone_share "$1" "$2")" 'BEGIN { exit !(s != "" && s > 0.8) }'; }
is_loud() { awk -v r="$1" 'BEGIN { exit !(r != "" && r > 0.02) }'; }
is_silent() { awk -v r="$1" 'BEGIN { exit !(r != "" && r < 0.0005) }'; }
# measured SECONDS: records until a recording long enough to measure comes
# back (10 tries); prints its RMS.
measured() {
  local f r
  for _ in $(seq 10); do
    f=$(record "$1"); r=$(rms "$f")
    [ -n "$r" ] && { echo "$r"; return 0; }
  done
  fail "parec recorded nothing in 10 tries (see $out/parec.log)"
}
# wait_sound loud|silent WHAT: records second by second until the sound is as
# asked (40 s at most, a guard against a hang; the sound server buffers a
# little, so the change is not heard at once). Prints the matching recording.
wait_sound() {
  local f r
  for _ in $(seq 40); do
    f=$(record 1)
    r=$(rms "$f")
    if [ "$1" = loud ] && is_loud "$r"; then note "$2: RMS $r" >&2; echo "$f"; return 0; fi
    if [ "$1" = silent ] && is_silent "$r"; then note "$2: RMS $r" >&2; echo "$f"; return 0; fi
    rm -f "$f"
  done
  fail "$2: the sound never became $1 (last RMS ${r:-none})"
}

# --- Driving ---------------------------------------------------------------------------
# click X Y: a left click at a window position, then the pointer rests again.
click() {
  xdotool mousemove $(( wx + $1 )) $(( wy + $2 )) sleep 0.2 click 1 sleep 0.2 mousemove $(( wx + rest_x )) $(( wy + rest_y ))
}
key() { xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y )) key "$@"; }
# wait_map_state STATE WHAT: the window reaches the map state (IsViewable,
# IsUnMapped) within 30 s.
wait_map_state() {
  for _ in $(seq 300); do
    xwininfo -id "$wid" 2>/dev/null | grep -q "Map State: $1" && { note "$2: $1"; return 0; }
    sleep 0.1
  done
  fail "$2: the window never became $1"
}
# clean_log FILE WHAT: FILE, a player's log, holds no sanitizer report (a
# report that let the program go on still marks a fault).
clean_log() {
  local report
  report=$(grep -m1 -E 'ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:' "$1")
  [ -z "$report" ] || fail "$2: a sanitizer report in $1: $report"
}
# player_state: what a player that did not do as asked is doing: its
# windows, the pointer, and where each of its threads waits.
player_state() {
  [ -n "${wid:-}" ] && xwininfo -id "$wid" 2>&1 | grep -E 'Map State|rror' | sed 's/^ */  window: /'
  xwininfo -root -tree 2>&1 | grep -E '"larkspin' | sed 's/^ */  tree: /'
  xdotool getmouselocation 2>&1 | sed 's/^/  pointer: /'
  command -v gdb >/dev/null || return 0
  timeout 30 gdb -batch -p "$player_pid" -ex 'thread apply all bt 12' 2>/dev/null |
    grep -E '^(Thread|#)' | sed 's/^/  stack: /'
}
# wait_exit WHAT [STATUS]: the player ends (30 s at most) with STATUS (0),
# and its log holds no sanitizer report.
wait_exit() {
  local want=${2:-0}
  for _ in $(seq 300); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player_pid" 2>/dev/null; then
    player_state >&2
    fail "$1: the player was still running 30 s later"
  fi
  wait "$player_pid"; local status=$?
  player_pid=
  [ "$status" = "$want" ] || fail "$1: the player ended with status $status, not $want"
  clean_log "$out/player.log" "$1"
  note "$1: the player ended with status $status"
}
# end_player WHAT: a player that is still running ends as a session's end
# ends it, with SIGTERM: status 0, no sanitizer report, no leak.
end_player() {
  [ -n "$player_pid" ] || return 0
  kill -TERM "$player_pid"
  wait_exit "$1"
}
# sounds FILE: what a loud recording is: "440" or "660" for the fixtures'
# tones, "module" for anything else.
sounds() {
  local hz
  for hz in 440 660; do is_tone "$1" "$hz" && { echo "$hz"; return; }; done
  echo module
}
# heard WHAT-SOUNDS WHAT: within 40 s, a loud recording that sounds as
# asked (440, 660, module).
heard() {
  local f r s
  for _ in $(seq 40); do
    f=$(record 1); r=$(rms "$f")
    if is_loud "$r"; then
      s=$(sounds "$f")
      [ "$s" = "$1" ] && { note "$2: RMS $r, the $(describe "$s")"; return 0; }
    fi
    rm -f "$f"
  done
  fail "$2: the $(describe "$1") is not heard (last: RMS $r, the $(describe "${s:-nothing}"))"
}
# heard_first WHAT-SOUNDS WHAT: the first loud recording within 40 s sounds
# as asked; anything else heard first fails (a list played out of order).
heard_first() {
  local f r s
  for _ in $(seq 40); do
    f=$(record 1); r=$(rms "$f")
    if is_loud "$r"; then
      s=$(sounds "$f")
      [ "$s" = "$1" ] || fail "$2: the $(describe "$s") is heard first, not the $(describe "$1") (recording $f)"
      note "$2: RMS $r, the $(describe "$s")"
      return 0
    fi
    rm -f "$f"
  done
  fail "$2: nothing is heard (last RMS ${r:-none})"
}
describe() { case $1 in module) echo "module (no tone of the fixtures)" ;; [0-9]*) echo "$1 Hz tone" ;; *) echo "$1" ;; esac; }
heard_module() { heard module "$1"; }

