#!/usr/bin/env bash
# End to end: larkspin.exe under Wine on the display, sound server and Wine
# prefix that scripts/windows-test.sh has started (DISPLAY, XDG_RUNTIME_DIR,
# WINEPREFIX), in a folder of music whose names are not ASCII. It is watched
# with xwininfo, screenshots and a recording of the null sink "cap", and
# driven with xdotool:
#   composited  under xcompmgr: the window appears at 430x248 centred on the
#               screen, the first track is heard, the stop hotkey (V) silences
#               it, the close button leads to the credits and a click beside
#               them ends the process with status 0
#   plain       the same window without a compositor, closed the same way
#   tray        under trayer the icon docks; clicks on it hide and restore
#               the window
# Screenshots, recordings and logs stay in OUTDIR.
#
# usage: player_wine_e2e.sh PLAYER_EXE OUTDIR
set -u
player=$(realpath -m "$1") out=$(realpath -m "$2")
mkdir -p "$out" && rm -rf "${out:?}"/*

fail() {
  echo "FAIL: $*" >&2
  kill -TERM $$
  exit 1
}
note() { echo "-- $*"; }
helper_pids=() player_pid= rec_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
for var in DISPLAY XDG_RUNTIME_DIR WINEPREFIX; do [ -n "${!var:-}" ] || fail "$var is not set"; done

# --- Music with names no ANSI code page holds together --------------------------------------
music=$out/M$'\xc3\xba'sica
mkdir -p "$music"
sox -n -r 44100 -c 2 "$music/01 T"$'\xc3\xb6'"n "$'\xce\xb1\xce\xb2'".ogg" synth 60 sine 440 vol 0.5 ||
  fail "sox cannot write the Ogg fixture"
cp /usr/share/games/gl-117/music/electro.s3m "$music/02 "$'\xd0\x9c\xd0\xbe\xd0\xb4'".s3m" ||
  fail "no tracker module (package gl-117-data)"

# --- Observing -------------------------------------------------------------------------
wid= wx= wy=
start_player() {
  (cd "$music" && exec wine "$player") </dev/null >"$out/player-$1.log" 2>&1 &
  player_pid=$!
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --name '^Larkspin\[one\]$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$player_pid" 2>/dev/null || fail "$1: the player ended before its window appeared"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$1: no window titled Larkspin[one] within 60 s"
  local info ww wh
  info=$(xwininfo -id "$wid")
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  ww=$(sed -n 's/.*Width: *//p' <<<"$info")
  wh=$(sed -n 's/.*Height: *//p' <<<"$info")
  [ "$ww" = 430 ] && [ "$wh" = 248 ] || fail "$1: the window is ${ww}x$wh, not 430x248"
  [ "$wx" = $(((1280 - 430) / 2)) ] && [ "$wy" = $(((1024 - 248) / 2)) ] ||
    fail "$1: the window at $wx,$wy is not centred on the 1280x1024 screen"
  note "$1: window at $wx,$wy 430x248, depth $(sed -n 's/.*Depth: *//p' <<<"$info")"
  rest
}
# The pointer rests over the cover, away from every button: the keyboard
# goes to the window under it.
rest() { xdotool mousemove $((wx + 330)) $((wy + 30)); }
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) sleep 0.2 click 1 sleep 0.2; rest; }
shot() { import -window root "$out/$1.png" && convert "$out/$1.png" -crop "470x288+$((wx - 20))+$((wy - 20))" +repage "$out/$1-window.png"; }

record() {
  parec -d cap.monitor --file-format=wav "$1" 2>>"$out/parec.log" &
  rec_pid=$!
  sleep "$2"
  kill -INT "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=
}
rms() { sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }
# wait_sound loud|silent WHAT: three-second recordings (the recorder hears
# nothing for its first moments) until the sound is as asked, 60 s at most.
wait_sound() {
  local f=$out/sound-$2.wav r=
  for _ in $(seq 20); do
    record "$f" 3
    r=$(rms "$f")
    if [ "$1" = loud ] && awk -v r="$r" 'BEGIN { exit !(r > 0.05) }'; then break; fi
    if [ "$1" = silent ] && awk -v r="$r" 'BEGIN { exit !(r != "" && r < 0.0005) }'; then break; fi
    r=
  done
  [ -n "$r" ] || fail "$2: the sound never became $1"
  note "$2: RMS $r"
}
wait_unmapped() {
  for _ in $(seq 300); do
    xwininfo -id "$wid" 2>/dev/null | grep -q "Map State: $1" && return 0
    sleep 0.1
  done
  fail "the window never became $1"
}
wait_exit() {
  for _ in $(seq 300); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$player_pid" 2>/dev/null && fail "$1: the player was still running 30 s after the close"
  wait "$player_pid"
  local status=$?
  player_pid=
  [ "$status" = 0 ] || fail "$1: the player ended with status $status"
  note "$1: the player ended with status 0"
}
# close: a click on the bare cover (which skips the logo if it still shows),
# then the close button fades to the credits; a click beside them ends it.
close_player() {
  click 40 60
  sleep 2
  click 144 28
  sleep 6
  shot "$1-credits"
  click 40 60
  wait_exit "$1"
}

# --- Composited: per-pixel alpha ------------------------------------------------------------
xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
helper_pids+=($!)
sleep 1
start_player composited
wait_sound loud "composited, first track"
shot composited
sox "$out/sound-composited, first track.wav" -n stat 2>"$out/sound-composited-stat.txt"
xdotool key v
wait_sound silent "after the stop hotkey V"
close_player composited
kill "${helper_pids[-1]}"; wait "${helper_pids[-1]}" 2>/dev/null; unset 'helper_pids[-1]'

# --- Without a compositor ---------------------------------------------------------------------
start_player plain
sleep 5
shot plain
close_player plain

# --- The tray icon ----------------------------------------------------------------------------
trayer --edge top --align left --widthtype pixel --width 100 --heighttype pixel --height 24 >"$out/trayer.log" 2>&1 &
helper_pids+=($!)
sleep 1
start_player tray
sleep 3
import -window root -crop 100x24+0+0 "$out/tray-icon.png"
docked=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { on = 1; next } on && /[0-9]+x[0-9]+\+/ { n++ } END { print n + 0 }')
[ "$docked" -gt 0 ] || fail "tray: no icon docked in trayer"
xdotool mousemove 11 12 click 1
wait_unmapped IsUnMapped
note "tray: a click on the icon hid the window"
# A second start hands over to the running player, which comes back from
# the tray, and ends with 0.
(cd "$music" && exec wine "$player") </dev/null >"$out/player-second.log" 2>&1 &
second_pid=$!
helper_pids+=("$second_pid")
for _ in $(seq 600); do kill -0 "$second_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second_pid" 2>/dev/null && fail "tray: the second start was still running after 60 s"
wait "$second_pid"
status=$?
[ "$status" = 0 ] || fail "tray: the second start ended with status $status"
wait_unmapped IsViewable
[ "$(xdotool search --onlyvisible --name '^Larkspin\[one\]$' | wc -l)" = 1 ] || fail "tray: more than one player window"
note "tray: a second start brought the hidden window back and ended with 0"
xdotool mousemove 11 12 click 1
wait_unmapped IsUnMapped
xdotool mousemove 11 12 click 1
wait_unmapped IsViewable
note "tray: a click on the icon hid it again, a second click restored it"
close_player tray
echo "PASS (Windows player under Wine)"
