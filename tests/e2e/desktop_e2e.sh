#!/usr/bin/env bash
# End to end: the player on the desktops of today, on a private Xvfb and a
# private session bus: the tray over D-Bus, the desktop's media widget, and
# HiDPI screens.
#
# usage: desktop_e2e.sh PLAYER KIT DATA_PAK WATCHER MODE OUTDIR
#   WATCHER: sni_test_watcher, a StatusNotifierWatcher and host of the
#   tests' own (tests/mpris/SniTestWatcher.cpp)
#   MODE: sni       beside an XEmbed tray and with a session bus but no
#                   watcher, the icon docks in the XEmbed tray; a watcher
#                   started later takes the StatusNotifierItem (icons of 22,
#                   32 and 64 pixels, the disk's title in the tip) and the
#                   XEmbed icon goes; Activate hides and shows the window,
#                   SecondaryActivate pauses, Scroll turns the volume down,
#                   ContextMenu opens the menu where asked; the watcher going
#                   brings the hidden window back and the XEmbed icon too
#         media     playerctl reads the disk's title as the album, the
#                   cover as a PNG in the runtime folder (there while the
#                   player runs, gone after) and the track's file
#         scale2    LARKSPIN_SCALE=2: the window is 860 x 496, its picture
#                   the 1x one with every pixel doubled, a click on a
#                   button's doubled area works; the menu and the tray icon
#                   are doubled too
#         xft-dpi   Xft.dpi 192 set through xrdb does the same
# Exit 0 pass, 1 fail, 77 skipped (a tool is missing, or Xvfb or PulseAudio
# will not start). Screenshots and logs stay in OUTDIR.
set -u
player=$(realpath -m "$1") kit=$(realpath -m "$2") pak=$(realpath -m "$3") watcher=$(realpath -m "$4")
mode=$5 out=$(realpath -m "$6")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_guard 420
[ -x "$player" ] || fail "no player at $player"
e2e_scratch

for tool in Xvfb xdotool xwininfo import convert compare od awk pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
case $mode in
sni | media) for tool in dbus-daemon dbus-send playerctl trayer; do command -v $tool >/dev/null || skip "$tool is not installed"; done
  [ -x "$watcher" ] || fail "no watcher at $watcher" ;;
scale2) command -v trayer >/dev/null || skip "trayer is not installed" ;;
xft-dpi) command -v xrdb >/dev/null || skip "xrdb is not installed (package x11-xserver-utils)" ;;
esac
unset LARKSPIN_SCALE GDK_SCALE

"$kit" pak extract "$pak" "$scratch/skin" >"$out/kit.log" 2>&1 || fail "larkspin-kit could not extract $pak"
cover=$(samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
[ "$(wc -l <<<"$cover")" -ge 8 ] || fail "fewer than 8 static pixels found on the cover"

music=$scratch/music
mkdir "$music"
module=/usr/share/games/gl-117/music/electro.s3m
if [ "$mode" = sni ] || [ "$mode" = media ]; then
  sox -n -r 44100 -c 2 "$music/1-tone.ogg" synth 90 sine 440 vol 0.5 2>"$out/sox.log" ||
    skip "sox cannot write Ogg Vorbis (package libsox-fmt-all)"
  [ -f "$module" ] && cp "$module" "$music/2-electro.s3m"
fi

start_display
start_sound

# wait_line FILE PATTERN WHAT: FILE gets a line matching PATTERN within
# 30 s; prints it.
wait_line() {
  local line
  for _ in $(seq 300); do
    line=$(grep -m1 -E "$2" "$1" 2>/dev/null) && { echo "$line"; return 0; }
    sleep 0.1
  done
  fail "$3 (nothing like '$2' in $1)"
}
# icon_window: the XEmbed icon's window, if one is shown.
icon_window() {
  local id
  id=$(xdotool search --classname '^larkspin-tray$' 2>/dev/null | head -1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
}
# wait_no_icon WHAT: no XEmbed icon is shown within 30 s.
wait_no_icon() {
  for _ in $(seq 300); do [ -z "$(icon_window)" ] && { note "$1"; return 0; }; sleep 0.1; done
  fail "$1: the XEmbed icon is still there"
}

case $mode in
sni)
  start_bus
  start_tray
  start_player
  wait_scene cover "$cover" >/dev/null
  # A session bus but no watcher: the XEmbed tray takes the icon, as before.
  read -r ix iy < <(find_icon)
  note "no watcher: the XEmbed icon docked at $ix,$iy"
  "$watcher" "$out" >"$out/watcher.log" 2>"$out/watcher.err" &
  other_pid=$!
  wait_line "$out/watcher.log" '^watching' "the watcher did not take its name" >/dev/null
  name=$(wait_line "$out/watcher.log" '^registered ' "the player's item never registered with the watcher")
  name=${name#registered }
  [ "$name" = "org.kde.StatusNotifierItem-$player_pid-1" ] || fail "the item registered as $name"
  note "a watcher started after the player: the item registered as $name"
  tip=$(wait_line "$out/watcher.log" '^tooltip ' "the host read no tooltip")
  [ "$tip" = "tooltip Larkspin[one]|https://larkspin.example.org/larkspin" ] || fail "the tooltip reads '${tip#tooltip }'"
  note "its tooltip: ${tip#tooltip }"
  title=$(wait_line "$out/watcher.log" '^title ' "the host read no title")
  [ "$title" = "title Larkspin[one]" ] || fail "the title reads '${title#title }'"
  wait_line "$out/watcher.log" '^pixmap 64x64' "the host read no 64-pixel icon" >/dev/null
  for side in 22 32 64; do
    read -r _ size bytes opaque < <(grep "^pixmap ${side}x$side " "$out/watcher.log")
    [ "${size:-}" = "${side}x$side" ] || fail "no ${side}-pixel icon"
    [ "$bytes" = $(( side * side * 4 )) ] && [ "$opaque" -gt $(( side * side / 4 )) ] ||
      fail "the ${side}-pixel icon has $bytes bytes, $opaque drawn pixels"
    convert -size "${side}x$side" -depth 8 "rgba:$out/icon-$side.rgba" -scale 800% "$out/sni-icon-$side.png"
  done
  note "its icons: $(grep -c '^pixmap' "$out/watcher.log") sizes, 22, 32 and 64 among them, all drawn"
  wait_no_icon "the XEmbed icon went when the watcher took the item"
  # item METHOD ARGUMENT...: a host's call on the item (dbus-send's typed
  # arguments, int32:0), answered before it returns.
  item() { dbus-send --session --print-reply --dest="$name" /StatusNotifierItem "org.kde.StatusNotifierItem.$1" \
    "${@:2}" >>"$out/dbus-send.log" 2>&1 || fail "dbus-send $* failed (see $out/dbus-send.log)"; }
  item Activate int32:0 int32:0
  wait_map_state IsUnMapped "Activate"
  wait_sound loud "the music goes on while the window is hidden" >/dev/null
  item Activate int32:0 int32:0
  wait_map_state IsViewable "Activate again"
  p() { playerctl --player=larkspin "$@" 2>>"$out/playerctl.log"; }
  item SecondaryActivate int32:0 int32:0
  for _ in $(seq 100); do [ "$(p status)" = Paused ] && break; sleep 0.1; done
  [ "$(p status)" = Paused ] || fail "SecondaryActivate: the player is $(p status)"
  note "SecondaryActivate: Paused"
  item SecondaryActivate int32:0 int32:0
  item Scroll int32:-360 string:vertical
  for _ in $(seq 100); do [ "$(p volume)" = 0.700000 ] && break; sleep 0.1; done
  [ "$(p volume)" = 0.700000 ] || fail "three notches down: the volume is $(p volume), not 0.7"
  note "Scroll three notches down: volume $(p volume)"
  item ContextMenu int32:200 int32:300
  read -r mx my < <(find_window larkspin-menu "no menu after ContextMenu")
  [ "$mx" = 200 ] && [ "$my" = 300 ] || fail "ContextMenu at 200,300 opened the menu at $mx,$my"
  note "ContextMenu opened the menu at $mx,$my"
  shot sni-menu >/dev/null
  xdotool key Escape
  wait_menu_gone "Escape in the menu"
  # Hidden in the bus's tray, which then goes: the window comes back, and
  # the XEmbed tray takes the icon again.
  item Activate int32:0 int32:0
  wait_map_state IsUnMapped "Activate once more"
  kill "$other_pid"; wait "$other_pid" 2>/dev/null; other_pid=
  wait_map_state IsViewable "the watcher went away while the window was hidden"
  read -r ix iy < <(find_icon)
  note "the XEmbed icon is back at $ix,$iy"
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_map_state IsUnMapped "a click on the XEmbed icon"
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_map_state IsViewable "another click on the XEmbed icon"
  # The scenes wait while the window is hidden: a slow player (under the
  # sanitizers) may come back still in its intro, where a click only ends
  # the logo. The cover first, then the close button.
  wait_scene cover "$cover" >/dev/null
  click 144 27
  wait_exit "a close click"
  ;;
media)
  start_bus
  start_player
  wait_sound loud "playing at start" >/dev/null
  p() { playerctl --player=larkspin "$@" 2>>"$out/playerctl.log"; }
  art=$XDG_RUNTIME_DIR/larkspin-cover-$player_pid.png
  for _ in $(seq 100); do [ "$(p metadata mpris:artUrl)" = "file://$art" ] && break; sleep 0.1; done
  p metadata >"$out/metadata.txt"
  note "playerctl metadata:"; sed 's/^/     /' "$out/metadata.txt"
  [ "$(p metadata xesam:album)" = "Larkspin[one]" ] || fail "the album is '$(p metadata xesam:album)'"
  [ "$(p metadata mpris:artUrl)" = "file://$art" ] || fail "the cover is '$(p metadata mpris:artUrl)', not file://$art"
  [ "$(p metadata xesam:url)" = "file://$music/1-tone.ogg" ] || fail "the track's file is '$(p metadata xesam:url)'"
  [ -f "$art" ] || fail "no file at $art while the player runs"
  cp "$art" "$out/cover-art.png"
  [ "$(identify -format '%m %wx%h' "$art")" = "PNG 430x248" ] || fail "the cover file is $(identify "$art")"
  # Its pixels are the cover's, straight: the skin's pixels where opaque.
  bad=$(convert "$art" -depth 8 rgba:- | od -An -v -tu1 -w4 | paste -d" " - <(tga_rows "$(skin_file cover.tga)" 430 248) |
    awk '$4 == 255 && ($1 != $7 || $2 != $6 || $3 != $5) { n++ } END { print n + 0 }')
  [ "$bad" = 0 ] || fail "$bad opaque pixels of the cover file differ from the skin's cover"
  note "the cover file is a 430x248 PNG of the skin's cover"
  p next
  for _ in $(seq 100); do [ "$(p metadata xesam:url)" = "file://$music/2-electro.s3m" ] && break; sleep 0.1; done
  [ "$(p metadata xesam:url)" = "file://$music/2-electro.s3m" ] || fail "after next the track's file is '$(p metadata xesam:url)'"
  [ "$(p metadata mpris:artUrl)" = "file://$art" ] || fail "the cover changed with the track"
  note "after next: $(p metadata xesam:url), the same cover"
  kill -TERM "$player_pid"
  wait_exit "SIGTERM"
  [ -e "$art" ] && fail "the cover file is left after the player ended"
  note "the cover file went with the player"
  ;;
scale2 | xft-dpi)
  # The same frame at both scales: nothing to play (no sound, no spectrum,
  # the knobs at rest), the intro skipped with Esc, the pointer resting on
  # the cover over no button. Only the title ticker moves, by design: its
  # glyphs start between x 40 and 190 and are up to 30 wide; its line is at
  # y 144, waved up and down by 5, its glyphs 24 high.
  ticker_box="40 138 220 174"
  # frame_at SCALE NAME: starts the player and checks its window; sets
  # frame (the window's picture once the cover shows), wx and wy.
  frame=
  frame_at() {
    local s=$1 w h x y info depth
    (cd "$music" && exec "$player") >"$out/player.log" 2>&1 &
    player_pid=$!
    wid=
    for _ in $(seq 300); do
      wid=$(xdotool search --name "$window_name" 2>/dev/null | head -1)
      [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable' && break
      kill -0 "$player_pid" 2>/dev/null || fail "the player ended before its window appeared"
      sleep 0.1
    done
    info=$(xwininfo -id "$wid")
    w=$(sed -n 's/.*Width: *//p' <<<"$info"); h=$(sed -n 's/.*Height: *//p' <<<"$info")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info"); y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    depth=$(sed -n 's/.*Depth: *//p' <<<"$info")
    [ "$w" = $(( 430 * s )) ] && [ "$h" = $(( 248 * s )) ] || fail "at scale $s the window is ${w}x$h"
    [ "$x" = $(( (1280 - w) / 2 )) ] && [ "$y" = $(( (1024 - h) / 2 )) ] || fail "at scale $s the window at $x,$y is not centred"
    note "scale $s: window ${w}x$h at $x,$y, depth $depth"
    wx=$x wy=$y
    xdotool mousemove $(( x + rest_x * s )) $(( y + rest_y * s )) sleep 0.3 key Escape
    local f half bad
    for _ in $(seq 120); do
      f=$(shot "$2")
      half=$scratch/half.png
      convert "$f" -crop "${w}x$h+$x+$y" +repage -sample "$(( 100 / s ))%" "$half"
      bad=$(wx=0 wy=0 mismatches "$half" "$cover")
      [ -z "$bad" ] && break
      rm -f "$f"; sleep 0.2
    done
    [ -z "$bad" ] || fail "at scale $s the cover never showed"
    # The knobs and lights settle in the first frames of the cover.
    sleep 1
    f=$(shot "$2")
    frame=$out/$2.png
    convert "$f" -crop "${w}x$h+$x+$y" +repage "$frame"
  }

  mkdir -p "$music"
  frame_at 1 frame-1x
  one=$frame
  # The 1x menu, for its size.
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y )) click 3
  read -r mx my < <(find_window larkspin-menu "no menu at scale 1")
  menu1=$(xwininfo -id "$(xdotool search --classname '^larkspin-menu$' | head -1)" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  xdotool key Escape
  kill -TERM "$player_pid"; wait_exit "SIGTERM at scale 1"

  if [ "$mode" = scale2 ]; then
    export LARKSPIN_SCALE=2
    # A tray of a doubled panel.
    trayer --edge top --align left --widthtype pixel --width 200 --heighttype pixel --height 48 \
      >"$out/trayer.log" 2>&1 &
    tray_pid=$!
    await_window "$tray_pid" '"panel": ("panel" "trayer")' trayer
  else
    printf 'Xft.dpi:\t192\n' | xrdb -merge || fail "xrdb could not set Xft.dpi"
    note "Xft.dpi: $(xrdb -query | sed -n 's/^Xft.dpi:[[:space:]]*//p')"
  fi
  frame_at 2 frame-2x
  two=$frame x2=$wx y2=$wy
  doubled_matches "$one" "$two" "$ticker_box"
  note "the 2x window is the 1x window with each pixel doubled (all but the moving ticker equal; every pixel a whole block)"
  # The menu, doubled.
  xdotool mousemove $(( x2 + rest_x * 2 )) $(( y2 + rest_y * 2 )) click 3
  read -r mx my < <(find_window larkspin-menu "no menu at scale 2")
  menu2=$(xwininfo -id "$(xdotool search --classname '^larkspin-menu$' | head -1)" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$menu2" = "$(( ${menu1%x*} * 2 ))x$(( ${menu1#*x} * 2 ))" ] || fail "the menu is $menu2 at scale 2, $menu1 at scale 1"
  f=$(shot menu-2x)
  convert "$f" -crop "${menu2}+$mx+$my" +repage "$out/menu-2x.png"
  note "the menu: $menu1 at scale 1, $menu2 at scale 2"
  xdotool key Escape
  wait_menu_gone "Escape in the menu"
  if [ "$mode" = scale2 ]; then
    read -r ix iy < <(find_icon)
    id=$(xdotool search --classname '^larkspin-tray$' | head -1)
    size=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    f=$(shot tray-2x)
    convert "$f" -crop "${size}+$ix+$iy" +repage "$out/tray-icon-2x.png"
    note "the tray icon on a 48-pixel panel: $size at $ix,$iy"
  fi
  # A click on the close button's doubled area, off its 1x pixels: at
  # scale 1 this point lies beside the button.
  wx=$x2 wy=$y2
  xdotool mousemove $(( x2 + 2 * 144 + 1 )) $(( y2 + 2 * 27 + 1 )) sleep 0.3 click 1
  wait_exit "a click on the doubled close button"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "PASS ($mode)"
