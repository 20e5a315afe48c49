#!/usr/bin/env bash
# End to end: larkspin.exe under Wine on the display, sound server and Wine
# prefix that scripts/windows-test.sh has started (DISPLAY, XDG_RUNTIME_DIR,
# WINEPREFIX), in a folder of music whose names are not ASCII. It is watched
# with xwininfo, screenshots and recordings of the null sink "cap", driven
# with xdotool, and its picture is compared with the Linux player's (the same
# core, LINUX_BUILD/larkspin) in the same state: on the cover, the logo left
# with Esc, the sound stopped with V, the pointer resting away from every
# button. Only the title ticker, which scrolls by the clock, is left out.
#   composited  under xcompmgr, which owns the compositing selection before
#               the player starts: a 32-bit window of 430x248 centred on the
#               screen, the first track's 440 Hz tone heard, the picture as
#               the Linux player's layered window shows it, the close button
#               fading to the credits (seen on the screen) and a click beside
#               them ending the process with status 0
#   plain       without a compositor (Wine cuts the transparent pixels out of
#               the window's shape), the picture as the Linux player's shaped
#               window shows it; closed the same way
#   tray        under trayer Wine's icon docks in the panel; clicks on it
#               hide and restore the window, and a second start brings the
#               hidden window back and ends with 0
# Screenshots, recordings and logs stay in OUTDIR.
#
# usage: player_wine_e2e.sh PLAYER_EXE LINUX_BUILD OUTDIR
#   LINUX_BUILD: a Linux build folder with larkspin, larkspin-kit, data.pak
#   and tests/x11_selection_owner
set -u
exe=$(realpath -m "$1") linux_build=$(realpath -m "$2") out=$(realpath -m "$3")
mkdir -p "$out" && rm -rf "${out:?}"/*

# shellcheck source=../e2e/e2e_lib.sh
. "$(dirname "$0")/../e2e/e2e_lib.sh"
e2e_guard 900
for var in DISPLAY XDG_RUNTIME_DIR WINEPREFIX; do [ -n "${!var:-}" ] || fail "$var is not set"; done
linux_player=$linux_build/larkspin
export X11_SELECTION_OWNER=$linux_build/tests/x11_selection_owner
for file in "$exe" "$linux_player" "$linux_build/larkspin-kit" "$X11_SELECTION_OWNER"; do
  [ -x "$file" ] || fail "no $file: the picture is compared with a Linux build's player"
done
# The display and the sound server are windows-test.sh's; the scratch folder
# is ours (screenshot and recording counters, the skin). A stream of zeros
# keeps the null sink awake, so that a second of recording holds a second.
scratch=$(mktemp -d /tmp/larkspin-wine-e2e.XXXXXX) || fail "mktemp"
pacat --latency-msec=20 -d cap /dev/zero 2>"$out/pacat.log" &
keep_pid=$!

# --- Music with names no ANSI code page holds together --------------------------------------
music=$out/M$'\xc3\xba'sica
mkdir -p "$music"
sox -n -r 44100 -c 2 "$music/01 T"$'\xc3\xb6'"n "$'\xce\xb1\xce\xb2'".ogg" synth 60 sine 440 vol 0.5 ||
  fail "sox cannot write the Ogg fixture"
cp /usr/share/games/gl-117/music/electro.s3m "$music/02 "$'\xd0\x9c\xd0\xbe\xd0\xb4'".s3m" ||
  fail "no tracker module (package gl-117-data)"

"$linux_build/larkspin-kit" pak extract "$linux_build/data.pak" "$scratch/skin" >"$out/kit.log" 2>&1 ||
  fail "larkspin-kit could not extract the skin"
cover=$(samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
credits=$(samples "$(skin_file postcover.tga)" "$(skin_file postcoverdata.tga)" "$credits_avoid" "$rest_x $rest_y")

# --- Starting either player ---------------------------------------------------------------
# start_either RUN linux|windows: the player in the music folder, its log
# $out/player.log (kept as player-RUN.log once it has ended), and its
# window, checked for size and place; sets wid, wx, wy and depth.
wid= depth=
start_either() {
  if [ "$2" = windows ]; then
    (cd "$music" && exec wine "$exe") </dev/null >"$out/player.log" 2>&1 &
  else
    (cd "$music" && exec "$linux_player") </dev/null >"$out/player.log" 2>&1 &
  fi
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
  depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
  [ "$ww" = 430 ] && [ "$wh" = 248 ] || fail "$1: the window is ${ww}x$wh, not 430x248"
  [ "$wx" = $(((1280 - 430) / 2)) ] && [ "$wy" = $(((1024 - 248) / 2)) ] ||
    fail "$1: the window at $wx,$wy is not centred on the 1280x1024 screen"
  note "$1: window at $wx,$wy 430x248, depth $depth"
  xdotool mousemove $((wx + rest_x)) $((wy + rest_y))
}
# ended RUN: the player has ended; its log is kept under the run's name.
ended() { mv "$out/player.log" "$out/player-$1.log"; }

# --- The known frame ------------------------------------------------------------------------
# The ticker's box is blanked in both pictures: x 40 to 190, the glyphs'
# tops at y 144 moved up and down by the wave's 5 pixels, and their height.
ticker_box="36,132 194,178"
# window_picture SHOT OUT: the window out of a screenshot, the ticker blanked.
window_picture() {
  convert "$1" -crop "430x248+$wx+$wy" +repage -fill black -draw "rectangle ${ticker_box}" "$2"
}
# differing A B: how many pixels of two window pictures differ by more than
# 2 % in colour.
differing() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# settle_stopped RUN: Esc leaves the logo for the cover, V stops the sound
# and a click at the left end of the position strip puts the track (and the
# knob) at its start; once the bands and glow have died down the picture
# holds still.
settle_stopped() {
  key Escape
  wait_scene cover "$cover" >/dev/null
  key v
  click 57 174
  wait_sound silent "$1: V (stop), then the position to the start" >/dev/null
}
# still_picture RUN OUT: screenshots until two in a row, a second apart, show
# the same window picture (30 s at most); OUT is the last.
still_picture() {
  local f previous=$scratch/previous.png
  f=$(shot "$1-stopped")
  window_picture "$f" "$previous"
  for _ in $(seq 30); do
    sleep 1
    f=$(shot "$1-stopped")
    window_picture "$f" "$2"
    [ "$(differing "$previous" "$2")" = 0 ] && return 0
    cp "$2" "$previous"
  done
  fail "$1: the stopped cover never held still (last screenshot $f)"
}
# reference RUN: the Linux player's picture of the known frame, in
# $out/reference-RUN.png; it ends with SIGTERM and 0.
reference() {
  start_either "$1-linux" linux
  settle_stopped "$1-linux"
  still_picture "$1-linux" "$out/reference-$1.png"
  end_player "$1-linux: SIGTERM"
  ended "$1-linux"
}
# matches_reference RUN: the Windows player's picture of the same frame
# equals the reference but for rounding (30 s at most).
matches_reference() {
  local f n=
  for _ in $(seq 30); do
    f=$(shot "$1-stopped")
    window_picture "$f" "$out/windows-$1.png"
    n=$(differing "$out/windows-$1.png" "$out/reference-$1.png")
    [ "$n" = 0 ] && { note "$1: the picture equals the Linux player's (ticker left out)"; return 0; }
    sleep 1
  done
  compare -fuzz 2% "$out/windows-$1.png" "$out/reference-$1.png" "$out/difference-$1.png" 2>/dev/null
  fail "$1: $n pixels differ from the Linux player's picture (see $out/difference-$1.png)"
}
# close_through_credits RUN: the close button fades to the credits, which
# show; a click beside them ends the process with 0.
close_through_credits() {
  click 144 27
  wait_scene "$1-credits" "$credits" >/dev/null
  note "$1: the credits show after the close click"
  kill -0 "$player_pid" 2>/dev/null || fail "$1: the player ended on the close click, before its credits"
  click 60 200
  wait_exit "$1: a click beside the credits"
  ended "$1"
}

# --- Composited: per-pixel alpha ------------------------------------------------------------
start_compositor
reference composited
start_either composited windows
[ "$depth" = 32 ] || fail "composited: a window of depth $depth under a compositor, not a layered 32-bit one"
heard_first 440 "composited: the first track, 01 Tön αβ.ogg"
settle_stopped composited
matches_reference composited
close_through_credits composited
kill "$comp_pid"; wait "$comp_pid" 2>/dev/null; comp_pid=
for _ in $(seq 100); do "$X11_SELECTION_OWNER" _NET_WM_CM_S0 >/dev/null 2>&1 || break; sleep 0.1; done
"$X11_SELECTION_OWNER" _NET_WM_CM_S0 >/dev/null 2>&1 && fail "the compositing selection outlived xcompmgr"

# --- Without a compositor ---------------------------------------------------------------------
reference plain
start_either plain windows
settle_stopped plain
matches_reference plain
close_through_credits plain

# --- The tray icon ----------------------------------------------------------------------------
start_tray
start_either tray windows
# Wine's icon is a window of Wine's explorer.exe that speaks XEMBED, inside
# trayer's panel (whose own windows, a socket and a 1x1 one, are no icon).
icon_window() {
  xwininfo -root -tree 2>/dev/null | awk '
    /"panel": \("panel" "trayer"\)/ { match($0, /^ */); depth = RLENGTH; on = 1; next }
    on { match($0, /^ */); if (RLENGTH <= depth) exit }
    on && /\("explorer\.exe" "explorer\.exe"\)/ { print $1; exit }'
}
icon=
for _ in $(seq 200); do
  icon=$(icon_window)
  [ -n "$icon" ] && xprop -id "$icon" _XEMBED_INFO 2>/dev/null | grep -q '= ' &&
    xwininfo -id "$icon" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  icon=
  sleep 0.1
done
[ -n "$icon" ] || fail "tray: Wine's icon never docked in trayer"
read -r ix iy < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
note "tray: the icon docked at $ix,$iy"
import -window root -crop 100x24+0+0 "$out/tray-icon.png"
icon_click() { xdotool mousemove $((ix + 4)) $((iy + 4)) click 1; }
icon_click
wait_map_state IsUnMapped "tray: a click on the icon"
# A second start hands over to the running player, which comes back from
# the tray, and ends with 0.
(cd "$music" && exec wine "$exe") </dev/null >"$out/player-second.log" 2>&1 &
other_pid=$!
for _ in $(seq 600); do kill -0 "$other_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$other_pid" 2>/dev/null && fail "tray: the second start was still running after 60 s"
wait "$other_pid"
status=$? other_pid=
[ "$status" = 0 ] || fail "tray: the second start ended with status $status"
wait_map_state IsViewable "tray: the second start"
[ "$(xdotool search --onlyvisible --name '^Larkspin\[one\]$' | wc -l)" = 1 ] || fail "tray: more than one player window"
note "tray: a second start brought the hidden window back and ended with 0"
icon_click
wait_map_state IsUnMapped "tray: a click on the icon again"
icon_click
wait_map_state IsViewable "tray: a second click"
# Mapped is not yet drawn and listening: the close click waits for the cover.
xdotool mousemove $((wx + rest_x)) $((wy + rest_y))
wait_scene tray-restored "$cover" >/dev/null
close_through_credits tray
echo "PASS (Windows player under Wine)"
