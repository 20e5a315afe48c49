#!/usr/bin/env bash
# End to end in a Wayland session: the player through XWayland inside
# weston, its picture as the Wayland compositor shows it.
#
# weston runs nested (its X11 backend) on a private Xvfb, with XWayland and
# a private runtime folder: its output window is the Xvfb's screen at 0,0,
# so screenshots of the Xvfb are what weston composed, and xdotool's input
# on the Xvfb reaches weston's seat, and through it XWayland's clients, as
# a user's would. (The headless backend offers no seat at all, so nothing
# could click or drag there.)
#
# Clicks go to XWayland's own XTest instead (xw_click): the nested weston's
# seat passes pointer positions on to XWayland's clients off by as much as
# the pointer's jumps between xdotool's moves (a plain xev window, measured:
# its events 12 to 100 px from where weston draws the pointer), so a click
# through it lands where it likes. Drags stay with weston's seat: there the
# window manager moves the window by weston's own pointer.
#
# usage: wayland_e2e.sh PLAYER KIT DATA_PAK MODE OUTDIR
#   MODE: plain    the window maps at 430 x 248 with an alpha channel (the
#                  layered path), the cover shows as the skin draws it, the
#                  sound is heard, a drag moves the window by the pointer's
#                  way, a close click (then a click beside the credits) ends
#                  the player with 0, and nothing is said on stderr (the
#                  keyboard lights are left alone quietly)
#         xft-dpi  Xft.dpi 192 set through xrdb on XWayland's display: the
#                  window maps at 860 x 496, weston shows the 1x picture with
#                  every pixel doubled, a click on the close button's doubled
#                  area works
# weston's desktop is black here (its own configuration), so that what
# shows through the window's transparent pixels is the same wherever weston
# puts it.
# Exit 0 pass, 1 fail, 77 skipped (weston, XWayland or another tool is
# missing, or a server will not start). Screenshots and logs stay in OUTDIR.
set -u
player=$(realpath -m "$1") kit=$(realpath -m "$2") pak=$(realpath -m "$3") mode=$4 out=$(realpath -m "$5")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_guard 420
[ -x "$player" ] || fail "no player at $player"
e2e_scratch

for tool in Xvfb weston Xwayland xrdb xdotool xwininfo import convert compare od awk pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
module=/usr/share/games/gl-117/music/electro.s3m
[ -f "$module" ] || skip "no tracker module at $module (package gl-117-data)"
music=$scratch/music
mkdir "$music"
sox -n -r 44100 -c 2 "$music/1-tone.ogg" synth 90 sine 440 vol 0.5 2>"$out/sox.log" ||
  skip "sox cannot write Ogg Vorbis (package libsox-fmt-all)"

"$kit" pak extract "$pak" "$scratch/skin" >"$out/kit.log" 2>&1 || fail "larkspin-kit could not extract $pak"
cover=$(samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
[ "$(wc -l <<<"$cover")" -ge 8 ] || fail "fewer than 8 static pixels found on the cover"
credits=$(samples "$(skin_file postcover.tga)" "$(skin_file postcoverdata.tga)" "$credits_avoid" "$rest_x $rest_y")

start_display
start_sound

# weston on the Xvfb; XWayland starts with the first X client, on a display
# of weston's choosing.
printf '[shell]\nbackground-color=0xff000000\npanel-position=none\n' >"$scratch/weston.ini"
weston --backend=x11-backend.so --xwayland --socket=larkspin-e2e --width=1280 --height=800 --use-pixman \
  --idle-time=0 --config="$scratch/weston.ini" >"$out/weston.log" 2>&1 &
comp_pid=$!
xw=
for _ in $(seq 300); do
  xw=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$out/weston.log" | head -1)
  [ -n "$xw" ] && break
  kill -0 "$comp_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$xw" ] || skip "weston did not start with XWayland (see $out/weston.log)"
note "weston on $DISPLAY, XWayland on $xw"
await_window "$comp_pid" '"Weston Compositor' weston
# The Xvfb's pointer starts inside weston's output window, so weston's seat
# was never told the pointer came in: out (the Xvfb is taller than the
# output) and in again.
xdotool mousemove 640 1000 sleep 0.3 mousemove 640 400 sleep 0.3
# What XWayland's clients see.
on_xw() { DISPLAY=$xw "$@"; }

# start_on_xw SCALE: starts the player on XWayland and waits for its
# window, which must be the cover's size times SCALE with an alpha channel
# (the layered path: the Wayland compositor draws every X window with its
# alpha); sets wid, wx and wy (where weston put it).
start_on_xw() {
  local s=$1 info size depth
  (cd "$music" && DISPLAY=$xw exec "$player") >"$out/player.log" 2>&1 &
  player_pid=$!
  wid=
  for _ in $(seq 300); do
    wid=$(on_xw xdotool search --name "$window_name" 2>/dev/null | head -1)
    [ -n "$wid" ] && on_xw xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended before its window appeared"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window named $window_name within 30 s"
  info=$(on_xw xwininfo -id "$wid")
  size=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }' <<<"$info")
  depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
  read -r wx wy < <(window_at)
  [ "$size" = "$(( 430 * s ))x$(( 248 * s ))" ] || fail "at scale $s the window is $size"
  [ "$depth" = 32 ] || fail "the window has depth $depth: under XWayland the layered path (32) is the one that looks right"
  note "scale $s: the window maps at $wx,$wy, $size, depth $depth"
}
# xw_click X Y: a click at X,Y of the window through XWayland's XTest, with
# weston's pointer parked away from every window so that it moves nothing.
xw_click() {
  xdotool mousemove 1270 790 sleep 0.2
  on_xw xdotool mousemove $(( wx + $1 )) $(( wy + $2 )) sleep 0.2 click 1 sleep 0.2
}
# window_at: "X Y" of the window's top-left, which weston chose.
window_at() { on_xw xwininfo -id "$wid" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'; }

case $mode in
plain)
  start_on_xw 1
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))
  f=$(wait_scene cover "$cover")
  window_crop "$f" "$out/wayland-cover.png"
  note "the cover shows as weston composed it ($(wc -l <<<"$cover") static pixels match the skin)"
  f=$(wait_sound loud "the tone through XWayland's player")
  p=$(pitch "$f")
  awk -v p="$p" 'BEGIN { exit !(p > 400 && p < 480) }' || fail "the 440 Hz tone is heard at $p Hz"
  note "its pitch: $p Hz"

  # A drag on the cover, where no button is: the window follows the pointer.
  # The pointer comes in from outside the window: it has rested on it since
  # the window appeared, and XWayland may have had the pointer's entry
  # before it knew the window's surface, in which case it passes on no
  # pointer event until the next entry. With the machine busy the press
  # through weston's seat can still go astray (see the top): a drag that
  # moved nothing is tried again, up to three times.
  moved=
  for attempt in 1 2 3; do
    xdotool mousemove $(( wx - 20 )) $(( wy - 20 )) sleep 0.3 \
      mousemove $(( wx + rest_x )) $(( wy + rest_y )) sleep 0.3 mousedown 1 sleep 0.3
    for step in 1 2 3 4 5 6; do xdotool mousemove $(( wx + rest_x + 20 * step )) $(( wy + rest_y + 10 * step )) sleep 0.1; done
    xdotool sleep 0.3 mouseup 1
    for _ in $(seq 30); do
      read -r nx ny < <(window_at)
      [ "$nx" = $(( wx + 120 )) ] && [ "$ny" = $(( wy + 60 )) ] && { moved=1; break; }
      sleep 0.1
    done
    [ -n "$moved" ] && break
    [ "$nx $ny" = "$wx $wy" ] || break
    note "drag $attempt of 120,60 moved nothing"
  done
  [ -n "$moved" ] || fail "a drag of 120,60 from $wx,$wy left the window at $nx,$ny"
  note "a drag of 120,60 moved the window to $nx,$ny"
  wx=$nx wy=$ny
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))
  f=$(wait_scene cover-moved "$cover")
  window_crop "$f" "$out/wayland-moved.png"

  xw_click 144 27
  f=$(wait_scene credits "$credits")
  note "a close click: the credits fade in"
  xw_click 60 200
  wait_exit "a click beside the credits while closing"
  [ -s "$out/player.log" ] && fail "the player said something: $(head -3 "$out/player.log")"
  note "nothing on stderr"
  ;;
xft-dpi)
  # The same frame at both scales: nothing to play, the intro skipped with
  # Esc, the pointer away from the window. Only the title
  # ticker moves: its box is painted out of both pictures.
  ticker_box="40 138 220 174"
  rm -f "$music"/*
  # wait_halved SCALE NAME SAMPLES: screenshots until the window, brought
  # back to the skin's size by sampling, matches every sample.
  wait_halved() {
    local s=$1 f half=$scratch/half.png bad
    for _ in $(seq 120); do
      f=$(shot "$2")
      convert "$f" -crop "$(( 430 * s ))x$(( 248 * s ))+$wx+$wy" +repage -sample "$(( 100 / s ))%" "$half"
      bad=$(wx=0 wy=0 mismatches "$half" "$3")
      [ -z "$bad" ] && return 0
      rm -f "$f"; sleep 0.2
    done
    fail "at scale $s the $2 scene never showed: $(head -3 <<<"$bad")"
  }
  # frame_at SCALE NAME: the window's picture as weston shows it once the
  # cover is up; sets frame.
  frame_at() {
    local s=$1 f half bad
    start_on_xw "$s"
    # weston draws the pointer into its output: it waits beside the window.
    xdotool mousemove $(( wx + rest_x * s )) $(( wy + rest_y * s )) sleep 0.3 key Escape sleep 0.3 \
      mousemove $(( wx + 430 * s + 40 )) $(( wy + 20 ))
    wait_halved "$s" cover "$cover"
    sleep 1  # the knobs and lights settle in the first frames of the cover
    f=$(shot "$2")
    frame=$out/$2.png
    convert "$f" -crop "$(( 430 * s ))x$(( 248 * s ))+$wx+$wy" +repage "$frame"
  }
  frame_at 1 frame-1x
  one=$frame
  end_player "SIGTERM at scale 1"
  printf 'Xft.dpi:\t192\n' | on_xw xrdb -merge || fail "xrdb could not set Xft.dpi on $xw"
  note "Xft.dpi on $xw: $(on_xw xrdb -query | sed -n 's/^Xft.dpi:[[:space:]]*//p')"
  frame_at 2 frame-2x
  two=$frame
  doubled_matches "$one" "$two" "$ticker_box"
  note "weston shows the 2x window as the 1x window with each pixel doubled (all but the moving ticker equal)"
  # Clicks on the doubled areas, off their 1x pixels: the close button,
  # then beside the credits.
  xw_click $(( 2 * 144 + 1 )) $(( 2 * 27 + 1 ))
  wait_halved 2 credits "$credits"
  note "a click on the doubled close button: the credits fade in"
  xw_click $(( 2 * 60 + 1 )) $(( 2 * 200 + 1 ))
  wait_exit "a click beside the doubled credits while closing"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "PASS (wayland $mode)"
