#!/usr/bin/env bash
# End to end on a private Xvfb: the X11 backend shows the skin's cover
# centred, undecorated, named and shaped (or layered under xcompmgr), and
# xdotool's input reaches the window procedure as the right messages.
#
# usage: x11_e2e.sh PROBE shaped|layered|tray|ending OUTDIR
# (tray: under trayer, the notification icon hides and restores the window;
# ending: SIGTERM ends the loop and a lost display ends the process, and
# either way a stand-in tree of keyboard LEDs gets its triggers back)
# Exit 0 pass, 1 fail, 77 skipped (a tool is missing or Xvfb will not start).
set -u
probe=$1
mode=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/probe.out

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$out/probe.out" ] && sed 's/^/  probe: /' "$out/probe.out" | tail -40; exit 1; }

for tool in Xvfb xdotool xwininfo xprop xdpyinfo import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$mode" = layered ] && { command -v xcompmgr >/dev/null || skip "xcompmgr is not installed"; }
[ "$mode" = tray ] && { command -v trayer >/dev/null || skip "trayer (a system tray) is not installed"; }

xvfb_pid= ; comp_pid= ; probe_pid=
cleanup() {
  for pid in $probe_pid $comp_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  for pid in $probe_pid $comp_pid $xvfb_pid; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The server takes a free display number itself and tells it on fd 3: a
# number picked by looking at /tmp could be taken by another server (another
# test run) in the meantime, and the probe would end up on that one.
rm -f "$out/display"
# -noreset: a server that resets when its last client leaves drops a client
# that connects meanwhile, as each check here follows the one before.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
[ -s "$out/display" ] || skip "Xvfb did not start (see $out/xvfb.log)"
export DISPLAY=:$(head -1 "$out/display")
xdpyinfo >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer (see $out/xvfb.log)"

# Waits until the probe has printed a line matching the pattern (10 s at most).
wait_line() {
  for _ in $(seq 100); do grep -qE "$1" "$out/probe.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "the probe never printed /$1/"
}
count() { grep -cE "$1" "$out/probe.out"; }
# Screen pixel as "RRGGBB".
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -oE '#[0-9A-F]{6}' | tr -d '#'; }
near() {  # near RRGGBB RRGGBB TOLERANCE
  local a=$1 b=$2 t=$3 i
  for i in 0 2 4; do
    local d=$(( 16#${a:$i:2} - 16#${b:$i:2} )); [ ${d#-} -le "$t" ] || return 1
  done
}
# Expected screen colour of a premultiplied sample AARRGGBB at opacity O over
# background RRGGBB: c * O / 255 + bg * (255 - a * O / 255) / 255.
blend() {
  local s=$1 o=$2 bg=$3 a=$(( 16#${1:0:2} )) out= i
  local ea=$(( a * o / 255 ))
  for i in 2 4 6; do
    local c=$(( 16#${s:$i:2} )) b=$(( 16#${bg:$(( i - 2 )):2} ))
    out+=$(printf '%02X' $(( (c * o / 255) + b * (255 - ea) / 255 )))
  done
  echo "$out"
}

start_probe() {
  "$probe" --root 3060A0 "$@" >"$out/probe.out" 2>&1 &
  probe_pid=$!
  wait_line '^ready '
}

first_opacity=255
if [ "$mode" = ending ]; then
  leds=$out/leds
  make_leds() {
    rm -rf "$leds"
    mkdir -p "$leds/input3::capslock" "$leds/input3::numlock"
    echo 1 >"$leds/input3::capslock/brightness"; echo "none [kbd-capslock]" >"$leds/input3::capslock/trigger"
    echo 1 >"$leds/input3::numlock/brightness"; echo "none [kbd-numlock]" >"$leds/input3::numlock/trigger"
  }
  led() { cat "$leds/input3::$1/$2"; }
  make_leds
  start_probe --leds "$leds"
  wait_line '^lights open'
  [ "$(led capslock brightness)" = 0 ] || fail "the probe did not drive the stand-in lights"
  xdotool key Caps_Lock
  kill -TERM "$probe_pid"
  wait_line '^lights closed'
  wait "$probe_pid"; status=$?; probe_pid=
  [ "$status" = 0 ] || fail "the probe ended with $status after SIGTERM"
  [ "$(led capslock trigger)" = kbd-capslock ] && [ "$(led numlock trigger)" = kbd-numlock ] ||
    fail "SIGTERM: the triggers were not given back"
  [ "$(led capslock brightness)" = 1 ] || fail "SIGTERM: Caps Lock is locked but its light is dark"
  [ "$(led numlock brightness)" = 0 ] || fail "SIGTERM: a 0 was written after the trigger"

  make_leds
  start_probe --leds "$leds"
  wait_line '^lights open'
  kill -9 "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=
  for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$probe_pid"; status=$?; probe_pid=
  [ "$status" = 1 ] || fail "the probe ended with $status when the display went away"
  grep -q 'connection to the display was lost' "$out/probe.out" || fail "no word of the lost display"
  [ "$(led capslock trigger)" = kbd-capslock ] || fail "display lost: the triggers were not given back"
  [ "$(led capslock brightness)" = 0 ] || fail "display lost: lights were set without known lock states"
  echo "PASS (ending)"
  exit 0
fi
if [ "$mode" = tray ]; then
  trayer --edge top --align left --widthtype pixel --width 100 --heighttype pixel --height 24 \
    >"$out/trayer.log" 2>&1 &
  comp_pid=$!
  for _ in $(seq 50); do
    start_probe
    grep -q 'tray=1' "$out/probe.out" && break
    kill "$probe_pid"; wait "$probe_pid" 2>/dev/null; probe_pid=
    sleep 0.2
  done
  grep -q 'tray=1' "$out/probe.out" || fail "the probe found no tray under trayer"
  wid=$(grep -oE 'window=0x[0-9a-f]+' "$out/probe.out" | cut -d= -f2)
  map_state() { xwininfo -id "$wid" | sed -n 's/.*Map State: *//p'; }
  icon=
  for _ in $(seq 100); do
    icon=$(xwininfo -root -tree | grep '"larkspin-tray"' | grep -oE '\+[0-9]+\+[0-9]+$' | head -1)
    [ -n "$icon" ] && break; sleep 0.1
  done
  [ -n "$icon" ] || fail "the icon never docked"
  ix=$(cut -d+ -f2 <<<"$icon"); iy=$(cut -d+ -f3 <<<"$icon")
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_line '^hidden'
  grep -q '^TrayNotify 0x0 0x202' "$out/probe.out" || fail "left click on the icon"
  [ "$(map_state)" = IsUnMapped ] || fail "the window is still shown after the icon's click"
  xdotool click 3
  wait_line '^restored'
  grep -q '^TrayNotify 0x0 0x205' "$out/probe.out" || fail "right click on the icon"
  [ "$(map_state)" = IsViewable ] || fail "the window did not come back"
  import -window root -crop 120x30+0+0 "$out/tray.png"
  "$probe" --send-close "$wid" || fail "could not send the close request"
  wait_line '^loop ended'
  echo "PASS (tray)"
  exit 0
fi
if [ "$mode" = layered ]; then
  xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
  comp_pid=$!
  first_opacity=0
  # The compositor takes its selection a moment after it starts.
  for _ in $(seq 50); do
    start_probe --opacity 0
    grep -q 'layered=1' "$out/probe.out" && break
    kill "$probe_pid"; wait "$probe_pid" 2>/dev/null; probe_pid=
    sleep 0.2
  done
  grep -q 'layered=1' "$out/probe.out" || fail "no layered window under xcompmgr"
else
  start_probe
  grep -q 'layered=0' "$out/probe.out" || fail "layered window without a compositor"
fi
wait_line '^samples done'
wid=$(grep -oE 'window=0x[0-9a-f]+' "$out/probe.out" | cut -d= -f2)

# --- Window: centred, sized like the cover, undecorated, named -------------
info=$(xwininfo -id "$wid")
wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
ww=$(sed -n 's/.*Width: *//p' <<<"$info")
wh=$(sed -n 's/.*Height: *//p' <<<"$info")
depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
[ "$ww" = 430 ] && [ "$wh" = 248 ] || fail "window is ${ww}x$wh, not the cover's 430x248"
[ "$wx" = $(( (1280 - ww) / 2 )) ] && [ "$wy" = $(( (1024 - wh) / 2 )) ] || fail "window at $wx,$wy is not centred"
if [ "$mode" = layered ]; then [ "$depth" = 32 ] || fail "layered window of depth $depth"
else [ "$depth" = 24 ] || fail "shaped window of depth $depth"; fi
props=$(xprop -id "$wid")
grep -q 'WM_CLASS(STRING) = ".*", "XPlayerByMorvenhal(MVH)"' <<<"$props" || fail "WM_CLASS"
grep -q '_NET_WM_NAME(UTF8_STRING) = "Larkspin\[one\]"' <<<"$props" || fail "_NET_WM_NAME"
grep -q '^WM_NAME(STRING) = "Larkspin\[one\]"' <<<"$props" || fail "WM_NAME"
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0' <<<"$props" || fail "decorations not off"
grep -q 'WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW' <<<"$props" || fail "WM_DELETE_WINDOW"
grep -q 'Icon (48 x 48)' <<<"$props" || fail "_NET_WM_ICON"
echo "window $wid at $wx,$wy ${ww}x$wh depth $depth"

# --- Pixels --------------------------------------------------------------------
# The pointer rests on the cover's centre: without a window manager the
# keyboard follows it.
cx=$(( wx + 215 )); cy=$(( wy + 124 ))
xdotool mousemove "$cx" "$cy"
check_samples() {  # check_samples SHOT OPACITY
  local shot=$1 opacity=$2 bg line x y s got want
  bg=$(pixel "$shot" 5 5)
  while read -r _ x y s; do
    got=$(pixel "$shot" $(( wx + x )) $(( wy + y )))
    local a=$(( 16#${s:0:2} ))
    if [ "$mode" = shaped ]; then
      if [ "$a" = 0 ]; then want=$bg; else want=${s:2:6}; fi
      [ "$got" = "$want" ] || fail "pixel ($x,$y) of sample $s shows $got, expected $want"
    else
      want=$(blend "$s" "$opacity" "$bg")
      near "$got" "$want" 3 || fail "pixel ($x,$y) of sample $s at opacity $opacity shows $got, expected $want"
    fi
  done < <(grep '^sample ' "$out/probe.out")
}
sleep 0.3  # let the compositor paint
import -window root "$out/first.png"
check_samples "$out/first.png" "$first_opacity"
if [ "$mode" = layered ]; then
  xdotool key f; wait_line '^presented 128'; sleep 0.3
  import -window root "$out/half.png"; check_samples "$out/half.png" 128
  xdotool key g; wait_line '^presented 255$'; sleep 0.3
  import -window root "$out/full.png"; check_samples "$out/full.png" 255
fi
convert "$(ls "$out"/*.png | tail -1)" -crop "$(( ww + 100 ))x$(( wh + 100 ))+$(( wx - 50 ))+$(( wy - 50 ))" "$out/window.png"
echo "pixels match the cover"

# --- Input -------------------------------------------------------------------------
xdotool mousemove "$(( cx + 1 ))" "$cy" mousemove "$cx" "$cy"
wait_line "^MouseMove 215 124 keys=0"
grep -q '^SetCursor' "$out/probe.out" || fail "no SetCursor on a move"
xdotool click 1
wait_line "^LButtonUp 215 124 keys=0"
grep -q "^LButtonDown 215 124 keys=1" "$out/probe.out" || fail "LButtonDown"
for pair in "x 0x58" "Left 0x25" "Up 0x26" "Right 0x27" "Down 0x28" "space 0x20" "Return 0x0D" "Escape 0x1B" "z 0x5A"; do
  set -- $pair
  xdotool key "$1"
  wait_line "^KeyUp $2"
  grep -q "^KeyDown $2" "$out/probe.out" || fail "KeyDown $2 for $1"
done
# A held key: one KeyDown, then KeyDowns marked as repeats (the server's
# autorepeat starts after its delay), and one KeyUp at the end.
xdotool keydown a
wait_line "^KeyDown 0x41 repeat"
xdotool keyup a
wait_line "^KeyUp 0x41"
held=$(awk '/^Key(Down|Up) 0x41/' "$out/probe.out")
[ "$(head -1 <<<"$held")" = "KeyDown 0x41 " ] || fail "a held key did not begin with a plain KeyDown: $held"
[ "$(tail -1 <<<"$held")" = "KeyUp 0x41 " ] || fail "a held key did not end with one plain KeyUp: $held"
repeats=$(sed '1d;$d' <<<"$held")
[ -n "$repeats" ] && ! grep -qvx 'KeyDown 0x41 repeat' <<<"$repeats" || fail "key repeat broken: $held"
echo "keys and clicks arrive"

# Drag: press on the cover, move 30,20, release; the window follows exactly.
# Each step waits for the last one to arrive: the press reads the pointer.
wait_count() {  # wait_count PATTERN N: until N lines match
  for _ in $(seq 100); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "the probe never printed /$1/ $2 times"
}
press() { local n=$(( $(count '^LButtonDown') + 1 )); xdotool mousedown 1; wait_count '^LButtonDown' "$n"; }
release() { local n=$(( $(count '^LButtonUp') + 1 )); xdotool mouseup 1; wait_count '^LButtonUp' "$n"; }
press
xdotool mousemove "$(( cx + 30 ))" "$(( cy + 20 ))"
wait_line "^MouseMove 245 144 keys=1"
release
info=$(xwininfo -id "$wid")
[ "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" = $(( wx + 30 )) ] &&
  [ "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" = $(( wy + 20 )) ] || fail "drag did not move the window by 30,20"
wx=$(( wx + 30 )); wy=$(( wy + 20 )); cx=$(( cx + 30 )); cy=$(( cy + 20 ))

# Capture: with dragging off, a release far outside still arrives, with
# negative client coordinates.
xdotool key d; wait_line "^KeyUp 0x44"
press
xdotool mousemove 5 5
wait_line "^MouseMove $(( 5 - wx )) $(( 5 - wy )) keys=1"
release
grep -q "^LButtonUp $(( 5 - wx )) $(( 5 - wy )) keys=0" "$out/probe.out" || fail "release outside"
echo "capture holds outside the window"

# A click where the cover is transparent goes to what lies below, on both
# paths (the layered one through its input shape).
downs=$(count '^LButtonDown')
tx=$(awk '/^sample / && $4 ~ /^00/ { print $2 " " $3; exit }' "$out/probe.out")
xdotool mousemove $(( wx + ${tx% *} )) $(( wy + ${tx#* } )) click 1 mousemove "$cx" "$cy"
wait_line "^MouseMove 215 124 keys=0"
[ "$(count '^LButtonDown')" = "$downs" ] || fail "a click on a transparent pixel reached the window"
echo "transparent pixels let clicks through"

# A layout without Latin letters: the hotkeys still arrive as their letters.
if command -v setxkbmap >/dev/null && setxkbmap -layout ru,us 2>/dev/null; then
  xdotool key Cyrillic_che
  wait_line "^KeyUp 0x58"
  grep -q '^KeyDown 0x58' "$out/probe.out" || fail "Cyrillic che did not arrive as X"
  setxkbmap -layout us
  echo "the hotkeys work on a Cyrillic layout"
fi

# --- Loop: ticks, posts from another thread, posted commands, close ------------------
# A core that says its ticks would change nothing gets none until
# something happens: a second of rest runs a few ticks (the key's own
# events), not a hundred; the ticks then go on.
xdotool key r; wait_line "^KeyUp 0x52"
sleep 1
xdotool key t; wait_line '^resting ticks'
rested=$(sed -n 's/^resting ticks //p' "$out/probe.out")
[ "$rested" -le 5 ] || fail "$rested ticks ran in a second of rest"
echo "a resting clock sleeps ($rested ticks in a second)"
# Another window over the whole screen: without a compositor the server
# says ours is covered, and uncovered again when it goes.
if [ "$mode" = shaped ]; then
  "$probe" --cover-screen >"$out/cover.out" 2>&1 &
  cover_pid=$!
  wait_line '^covered 1'
  kill "$cover_pid"; wait "$cover_pid" 2>/dev/null || true
  wait_line '^covered 0'
  echo "a window wholly under another is known to be covered"
fi
wait_line '^ticks 100'
wait_line '^posted from another thread'
xdotool mousemove "$cx" "$cy" key m
wait_line '^SysCommand 0xF020 0x0'
"$probe" --send-close "$wid" || fail "could not send the close request"
wait_line '^loop ended'
grep -A1 '^Close' "$out/probe.out" | grep -q '^Destroy' || fail "Close did not lead to Destroy"
wait "$probe_pid"; status=$?; probe_pid=
[ "$status" = 0 ] || fail "probe exited with $status"
echo "PASS ($mode)"
