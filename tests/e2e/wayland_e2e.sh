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
# usage: wayland_e2e.sh PLAYER KIT DATA_PAK OUTDIR
# Checks: the window maps at 430 x 248 with an alpha channel (the layered
# path), the cover shows as the skin draws it, the sound is heard, a drag
# moves the window by the pointer's way, a close click (then a click beside
# the credits) ends the player with 0, and nothing is said on stderr (the
# keyboard lights are left alone quietly).
# Exit 0 pass, 1 fail, 77 skipped (weston, XWayland or another tool is
# missing, or a server will not start). Screenshots and logs stay in OUTDIR.
set -u
player=$(realpath -m "$1") kit=$(realpath -m "$2") pak=$(realpath -m "$3") out=$(realpath -m "$4")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_guard 420
[ -x "$player" ] || fail "no player at $player"
e2e_scratch

for tool in Xvfb weston Xwayland xdotool xwininfo import convert od awk pulseaudio pactl parec sox; do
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
weston --backend=x11-backend.so --xwayland --socket=larkspin-e2e --width=1280 --height=800 --use-pixman \
  --idle-time=0 --no-config >"$out/weston.log" 2>&1 &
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
# What XWayland's clients see.
on_xw() { DISPLAY=$xw "$@"; }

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
# window_at: "X Y" of the window's top-left, which weston chose.
window_at() { on_xw xwininfo -id "$wid" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'; }
info=$(on_xw xwininfo -id "$wid")
size=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }' <<<"$info")
depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
read -r wx wy < <(window_at)
[ "$size" = 430x248 ] || fail "the window is $size, not the cover's 430x248"
[ "$depth" = 32 ] || fail "the window has depth $depth: under XWayland the layered path (32) is the one that looks right"
note "the window maps at $wx,$wy, $size, depth $depth"
xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))

f=$(wait_scene cover "$cover")
window_crop "$f" "$out/wayland-cover.png"
note "the cover shows as weston composed it ($(wc -l <<<"$cover") static pixels match the skin)"
f=$(wait_sound loud "the tone through XWayland's player")
p=$(pitch "$f")
awk -v p="$p" 'BEGIN { exit !(p > 400 && p < 480) }' || fail "the 440 Hz tone is heard at $p Hz"
note "its pitch: $p Hz"

# A drag on the cover, where no button is: the window follows the pointer.
xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y )) sleep 0.3 mousedown 1 sleep 0.3
for step in 1 2 3 4 5 6; do xdotool mousemove $(( wx + rest_x + 20 * step )) $(( wy + rest_y + 10 * step )) sleep 0.1; done
xdotool sleep 0.3 mouseup 1
moved=
for _ in $(seq 100); do
  read -r nx ny < <(window_at)
  [ "$nx" = $(( wx + 120 )) ] && [ "$ny" = $(( wy + 60 )) ] && { moved=1; break; }
  sleep 0.1
done
[ -n "$moved" ] || fail "a drag of 120,60 from $wx,$wy left the window at $nx,$ny"
note "a drag of 120,60 moved the window to $nx,$ny"
wx=$nx wy=$ny
xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))
f=$(wait_scene cover-moved "$cover")
window_crop "$f" "$out/wayland-moved.png"

click 144 27
f=$(wait_scene credits "$credits")
note "a close click: the credits fade in"
click 60 200
wait_exit "a click beside the credits while closing"
[ -s "$out/player.log" ] && fail "the player said something: $(head -3 "$out/player.log")"
note "nothing on stderr"
echo "PASS (wayland)"
