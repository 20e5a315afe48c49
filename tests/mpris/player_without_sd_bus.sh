#!/usr/bin/env bash
# The finished player on a private Xvfb and a private session bus, twice:
# with the system's libsystemd it loads the library once it runs (the
# program links none) and takes its name on the bus; with a libsystemd that
# lacks sd-bus first on LD_LIBRARY_PATH (STUB_DIR) it runs on without the
# bus, says once why, and still ends with 0 when asked to.
#
# usage: player_without_sd_bus.sh PLAYER STUB_DIR OUTDIR
# Exit 0 pass, 1 fail, 77 skipped (a tool is missing, Xvfb or the bus will
# not start).
set -u
player=$(realpath -m "$1") stub=$(realpath -m "$2") out=$(realpath -m "$3")
mkdir -p "$out"
rm -rf "${out:?}"/*

skip() { echo "SKIP: $*"; exit 77; }
fail() {
  echo "FAIL: $*"
  for log in "$out"/*.log; do [ -s "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" | tail -20; done
  exit 1
}
note() { echo "-- $*"; }

for tool in Xvfb xdotool dbus-daemon dbus-send readelf; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$player" ] || fail "no player at $player"
[ -f "$stub/libsystemd.so.0" ] || fail "no stand-in libsystemd.so.0 in $stub"
readelf -d "$player" | grep -q 'NEEDED.*libsystemd' && fail "the player links libsystemd"

xvfb_pid= bus_pid= player_pid= scratch=
cleanup() {
  for pid in $player_pid $bus_pid $xvfb_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  [ -n "$scratch" ] && rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A private folder (the player plays an empty one), runtime folder and home;
# no sound server to find, so the player stays silent and quick.
scratch=$(mktemp -d /tmp/larkspin-sd-bus.XXXXXX) || fail "mktemp"
mkdir -m 700 "$scratch/run" "$scratch/home" "$scratch/empty"
export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home PULSE_SERVER=unix:$scratch/no-sound-server

# The X server and the bus daemon each pick a free address and tell it on
# fd 3. -noreset: a server that resets when its last client leaves drops a
# client that connects meanwhile (after xdotool's check, or between the two
# players: about one connection in 130 when each follows the last at once).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$out/bus-address" >"$out/dbus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && [ -s "$out/bus-address" ] && break; sleep 0.1; done
[ -s "$out/display" ] || skip "Xvfb did not start"
[ -s "$out/bus-address" ] || skip "dbus-daemon did not start"
export DISPLAY=:$(head -1 "$out/display") DBUS_SESSION_BUS_ADDRESS=$(head -1 "$out/bus-address")
unset DBUS_SYSTEM_BUS_ADDRESS
# The server has told its number; the player starts once it also answers.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer"

on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames 2>/dev/null | grep -q '"org.mpris.MediaPlayer2.larkspin"'
}

# Whether the X server the player was pointed at still runs, for a failure's
# message.
xvfb_state() {
  kill -0 "$xvfb_pid" 2>/dev/null && echo " (Xvfb on $DISPLAY still runs)" || echo " (Xvfb on $DISPLAY is gone)"
}

# run_player NAME [VARIABLE=VALUE...]: starts the player in the empty folder
# and waits for its window.
run_player() {
  local name=$1
  shift
  (cd "$scratch/empty" && exec env "$@" "$player") >"$out/$name.out" 2>"$out/$name.log" &
  player_pid=$!
  for _ in $(seq 200); do
    xdotool search --name '^Larkspin' >/dev/null 2>&1 && return 0
    kill -0 "$player_pid" 2>/dev/null || fail "$name: the player ended before its window appeared$(xvfb_state)"
    sleep 0.1
  done
  fail "$name: no window within 20 s"
}

# end_player NAME: SIGTERM ends it like a closed window, with 0.
end_player() {
  kill -0 "$player_pid" 2>/dev/null || fail "$1: the player is gone before it was asked to end"
  kill -TERM "$player_pid"
  wait "$player_pid"
  local status=$?
  player_pid=
  [ "$status" = 0 ] || fail "$1: the player ended with $status (0 expected)"
}

# --- The system's library: loaded while running, the player on the bus ------
run_player with-library
for _ in $(seq 100); do on_bus && break; sleep 0.1; done
on_bus || fail "with the system's libsystemd the player never took its name on the bus"
note "with the system's library: on the bus as org.mpris.MediaPlayer2.larkspin"
loaded=$(grep -m1 -o '/[^ ]*libsystemd\.so\.0[^ ]*' "/proc/$player_pid/maps")
[ -n "$loaded" ] || fail "the player is on the bus but maps no libsystemd"
note "loaded from $loaded"
grep -q 'MPRIS' "$out/with-library.log" && fail "with the library the player said MPRIS was off"
end_player with-library

# --- A libsystemd without sd-bus: the player runs on without the bus ---------
run_player without-sd-bus LD_LIBRARY_PATH="$stub"
sleep 1.5
on_bus && fail "the player took a bus name through a library without sd-bus"
# Only the stand-in lacks that function: it was the library found. Refused,
# it is closed again.
grep -q 'libsystemd' "/proc/$player_pid/maps" && fail "a libsystemd stays mapped in the player"
reason="larkspin: the desktop's media controls (MPRIS) are off: libsystemd.so.0 has no sd_bus_flush_close_unref"
[ "$(grep -c 'MPRIS' "$out/without-sd-bus.log")" = 1 ] || fail "the player did not say once that MPRIS is off"
grep -qxF "$reason" "$out/without-sd-bus.log" || fail "the player did not name what is missing"
note "said: $(grep MPRIS "$out/without-sd-bus.log")"
# Still the player: a click on its window is taken and it answers SIGTERM.
xdotool mousemove 640 512 click 1
sleep 0.3
end_player without-sd-bus
echo "PASS"
