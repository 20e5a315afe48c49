#!/usr/bin/env bash
# End to end: the finished player on a private Xvfb, its sound going through
# ALSA into a PulseAudio null sink whose monitor is recorded, driven with
# xdotool and observed with xwininfo, screenshots and the recorded sound.
#
# usage: player_e2e.sh PLAYER KIT DATA_PAK MODE OUTDIR
#   MODE: plays          a layered window shows the logo, then the cover, and
#                        both tracks (stream and module) are heard
#         controls       hotkeys, arrow keys and the play button start and
#                        stop the sound
#         close-layered  under a compositor a close click fades to the
#                        credits; a click beside them ends the program
#         close-shaped   without a compositor a close click ends it at once,
#                        the sound fading out over about 150 ms
#         no-music       an empty folder: the player still runs and closes
#         tray           under a system tray the icon hides and restores the
#                        window; the music goes on meanwhile
#         signals        SIGTERM, SIGINT and SIGHUP each end a playing
#                        player with 0 and silence
#         display-lost   the X server goes away: the player ends at once
#                        with 1 and one line on stderr, no core dump
#         bad-tracks     a short stream, a broken module, a real module:
#                        after the short one the real one is heard
#         windows-m3u    a playlist written on Windows (backslashes, other
#                        letter case, a name in Windows-1252) plays its
#                        tracks in its order, which is not the folders'
#         tray-frozen    a tray that never takes the icon in: minimise
#                        leaves the window on the screen until it does
#         folders        a disk started from elsewhere and in its own folder,
#                        a FOLDER argument, the working folder, a missing one
#         no-display     without DISPLAY the player ends by itself with 1
#                        and one line on stderr
#         mpris          on a private session bus playerctl reads the title
#                        and drives play / pause, next, previous and the
#                        volume; the right-click menu pauses
#         second-start   a second start brings the first player back from
#                        the tray and ends with 0; --new-instance opts out
#         other-disk     a start of another folder ends the first player
#                        (fading out, status 0) and plays its own music
#         wheel-esc      the mouse wheel turns the volume down and up; the
#                        media keys and Space pause and resume; Esc leaves
#                        the credits for the cover
#         tray-argb      on a tray that offers an ARGB visual (tint2 under a
#                        compositor) the icon is drawn with its alpha
# The player's output follows LARKSPIN_AUDIO as given to this script: unset,
# the sound server's own (a stream of the player's own name); "alsa", ALSA's
# "default" PCM through its PulseAudio plug-in. The plays mode checks which
# one the server sees.
# Exit 0 pass, 1 fail, 77 skipped (a tool or fixture is missing, or Xvfb or
# PulseAudio will not start). Screenshots and logs stay in OUTDIR.
set -u
player=$(realpath -m "$1") kit=$(realpath -m "$2") pak=$(realpath -m "$3") mode=$4 out=$(realpath -m "$5")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_guard 240
[ -x "$player" ] || fail "no player at $player"
e2e_scratch

# --- No display: the player gives up by itself --------------------------------
if [ "$mode" = no-display ]; then
  command -v timeout >/dev/null || skip "timeout is not installed"
  mkdir "$scratch/empty"
  (cd "$scratch/empty" && env -u DISPLAY timeout -k 5 60 "$player" >"$out/stdout.log" 2>"$out/player.log")
  status=$?
  [ "$status" = 124 ] || [ "$status" = 137 ] && fail "the player was still running after 60 s without a display"
  [ "$status" = 1 ] || fail "the player ended with status $status without a display (1 expected)"
  [ "$(wc -l <"$out/player.log")" = 1 ] || fail "the player did not say exactly one line on stderr without a display"
  note "stderr: $(head -3 "$out/player.log")"
  echo "PASS (no-display)"
  exit 0
fi

for tool in Xvfb xdotool xwininfo import convert od awk pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
case $mode in plays | close-layered | other-disk | tray-argb) command -v xcompmgr >/dev/null || skip "xcompmgr is not installed" ;; esac
case $mode in tray | tray-frozen | second-start) command -v trayer >/dev/null || skip "trayer (a system tray) is not installed" ;; esac
case $mode in tray-argb) for tool in tint2 xprop; do command -v $tool >/dev/null || skip "$tool is not installed"; done ;; esac
case $mode in mpris) for tool in dbus-daemon playerctl; do command -v $tool >/dev/null || skip "$tool is not installed"; done ;; esac

# heard_through pulse|alsa: the player's stream on the server is its own
# (named after the player) or ALSA's plug-in's, and not the other.
heard_through() {
  local inputs own plug_in
  inputs=$(pactl list sink-inputs)
  own=$(grep -c 'application.name = "Larkspin"' <<<"$inputs")
  plug_in=$(grep -c 'application.name = "ALSA plug-in \[larkspin\]"' <<<"$inputs")
  local want_own=1 want_plug_in=0 whose="the player's own"
  [ "$1" = alsa ] && want_own=0 want_plug_in=1 whose="ALSA's plug-in's"
  [ "$own" = "$want_own" ] && [ "$plug_in" = "$want_plug_in" ] ||
    fail "output $1: $own streams of the player's own and $plug_in of ALSA's plug-in, not $want_own and $want_plug_in"
  note "the sound goes through $1: the server's stream is $whose"
}

# --- Fixtures: a short folder of music -----------------------------------------
# A stream first (a steady 440 Hz tone, whose pitch the recording can confirm),
# then a tracker module that stays loud from its first bar to near its end.
music=$scratch/music
mkdir "$music"
module=/usr/share/games/gl-117/music/electro.s3m
case $mode in
no-music) ;;
bad-tracks)
  [ -f "$module" ] || skip "no tracker module at $module (package gl-117-data)"
  sox -n -r 44100 -c 2 "$music/01 short.wav" synth 3 sine 440 vol 0.5 2>"$out/sox.log" || skip "sox failed"
  head -c 4096 /dev/urandom >"$music/02 broken.xm"
  cp "$module" "$music/03 real.s3m"
  ;;
windows-m3u)
  # Two tones of their own pitch, so that the order is heard; a scan of the
  # folders would find Tunes/Café.ogg before Tunes/Live/Zulu.ogg, the list
  # has them the other way round.
  mkdir -p "$music/Tunes/Live"
  sox -n -r 44100 -c 2 "$music/Tunes/Live/Zulu.ogg" synth 6 sine 440 vol 0.5 2>"$out/sox.log" || skip "sox failed"
  # "Café": UTF-8 on disk, Windows-1252 in the list.
  sox -n -r 44100 -c 2 "$music/Tunes/Caf"$'\xc3\xa9'".ogg" synth 30 sine 660 vol 0.5 2>"$out/sox.log" || skip "sox failed"
  printf '#EXTM3U\r\n# made on Windows\r\n#EXTINF:6,Zulu\r\ntunes\\LIVE\\zulu.OGG\r\n#EXTINF:30,Caf\xe9\r\nTUNES\\caf\xe9.ogg\r\n' \
    >"$music/disk.m3u"
  ;;
*)
  [ -f "$module" ] || skip "no tracker module at $module (package gl-117-data)"
  cp "$module" "$music/2-electro.s3m"
  sox -n -r 44100 -c 2 "$music/1-tone.ogg" synth 90 sine 440 vol 0.5 2>"$out/sox.log" ||
    skip "sox cannot write Ogg Vorbis (package libsox-fmt-all)"
  ;;
esac

# --- The skin as the player carries it -------------------------------------------
# Reference pixels come from the archive that is embedded in the player.
"$kit" pak extract "$pak" "$scratch/skin" >"$out/kit.log" 2>&1 || fail "larkspin-kit could not extract $pak"
cover_samples() { samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y"; }
credits_samples() { samples "$(skin_file postcover.tga)" "$(skin_file postcoverdata.tga)" "$credits_avoid" "$rest_x $rest_y"; }

start_display
start_sound
case $mode in plays | close-layered | other-disk) start_compositor ;; esac
cover=$(cover_samples)
[ "$(wc -l <<<"$cover")" -ge 8 ] || fail "fewer than 8 static pixels found on the cover"

case $mode in
plays)
  start_player
  # The logo comes first and holds for two seconds; then the cover.
  logo=$(samples "$(skin_file prelogo.tga)" - "" "$rest_x $rest_y")
  [ "$(wc -l <<<"$logo")" -ge 8 ] || fail "fewer than 8 opaque pixels found on the logo"
  f=$(wait_scene logo "$logo")
  [ -n "$(mismatches "$f" "$cover")" ] || fail "the logo scene looks like the cover"
  note "the logo shows ($(wc -l <<<"$logo") pixels match the skin)"
  f=$(wait_scene cover "$cover")
  note "the cover shows ($(wc -l <<<"$cover") static pixels match the skin)"
  window_crop "$f" "$out/player-cover.png"
  heard_first 440 "first track, the Ogg stream"
  heard_through "${LARKSPIN_AUDIO:-pulse}"
  key b  # next: the module, loud and of another pitch than the tone
  heard module "B (next)"
  ;;
controls)
  start_player
  wait_scene cover "$cover" >/dev/null
  wait_sound loud "playing at start" >/dev/null
  key v; wait_sound silent "V (stop)" >/dev/null
  key x; wait_sound loud "X (play)" >/dev/null
  key c; wait_sound silent "C (pause)" >/dev/null
  key c; wait_sound loud "C again (resume)" >/dev/null
  # The master volume in steps of 10: ten steps down reach 0.
  key --delay 100 Down Down Down Down Down Down Down Down Down Down
  wait_sound silent "Down arrow ten times (volume 0)" >/dev/null
  key --delay 100 Up Up Up Up Up
  wait_sound loud "Up arrow five times (volume 50)" >/dev/null
  key v; wait_sound silent "V (stop) again" >/dev/null
  click 150 210; wait_sound loud "a click on the play button" >/dev/null
  ;;
close-layered)
  start_player
  f=$(wait_scene cover "$cover")
  wait_sound loud "playing on the cover" >/dev/null
  credits=$(credits_samples)
  [ "$(wc -l <<<"$credits")" -ge 8 ] || fail "fewer than 8 static pixels found on the closing scene"
  click 144 27
  f=$(wait_scene credits "$credits")
  [ -n "$(mismatches "$f" "$cover")" ] || fail "the closing scene looks like the cover"
  note "the credits scene shows ($(wc -l <<<"$credits") static pixels match the skin)"
  # The credits rise from the bottom of their box: the box changes.
  box=$(credits_box "$f")
  moved=
  for _ in $(seq 60); do
    g=$(shot credits-scrolling)
    [ "$(credits_box "$g")" != "$box" ] && { moved=1; break; }
    rm -f "$g"; sleep 0.5
  done
  [ -n "$moved" ] || fail "the credits do not scroll (screenshot $g)"
  note "the credits scroll"
  kill -0 "$player_pid" 2>/dev/null || fail "the player ended on the first close click"
  wait_sound loud "music goes on under the credits" >/dev/null
  # By now a good part of the credits is up: the picture for the docs.
  g=$(shot credits-later)
  [ -z "$(mismatches "$g" "$credits")" ] || fail "the closing scene did not stay (screenshot $g)"
  window_crop "$g" "$out/player-credits.png"
  click 60 200
  wait_exit "a click beside the credits while closing"
  ;;
close-shaped)
  start_player
  wait_scene cover "$cover" >/dev/null
  wait_sound loud "playing on the cover" >/dev/null
  # The tone is heard up to the close click: its last 300 ms show whether
  # the sound fades or is cut off.
  f=$out/close.wav
  parec -d cap.monitor --file-format=wav "$f" 2>>"$out/parec.log" &
  rec_pid=$!
  sleep 1.5
  click 144 27
  wait_exit "a close click without a compositor"
  sleep 1
  kill -INT "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=
  # The peak of each 10 ms block; the sound ends at the last loud block.
  read -r early late blocks < <(sox "$f" -t dat - remix 1 2>/dev/null | awk '
    !/^;/ { v = $2 < 0 ? -$2 : $2; b = int(n / 441); n++; if (v > peak[b]) peak[b] = v }
    END {
      for (b = int(n / 441); b >= 0; b--) if (peak[b] > 0.02) { last = b; break }
      # the level 200 ms before the end, and in the last 20 ms
      e = 0; for (b = last - 22; b <= last - 18; b++) if (peak[b] > e) e = peak[b]
      l = 0; for (b = last - 1; b <= last; b++) if (peak[b] > l) l = peak[b]
      print e, l, last }')
  note "the tone's peak 200 ms before its end: $early, in its last 20 ms: $late"
  awk -v e="$early" -v l="$late" 'BEGIN { exit !(e > 0.3 && l < e / 3) }' ||
    fail "the sound was cut off rather than faded (peak $early, then $late at the end)"
  ;;
tray)
  start_tray
  start_player
  wait_scene cover "$cover" >/dev/null
  read -r ix iy < <(find_icon)
  note "the icon sits at $ix,$iy"
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_map_state IsUnMapped "a left click on the icon"
  wait_sound loud "the music goes on while the window is hidden" >/dev/null
  # Without a window manager nothing can iconify the window: the hidden
  # state alone must tell the icon to bring it back.
  xdotool click 3
  wait_map_state IsViewable "a right click on the icon of the hidden window (no window manager runs)"
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y ))
  wait_scene cover "$cover" >/dev/null
  note "the cover is back"
  # Hidden again, then the tray goes away: the window must come back.
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_map_state IsUnMapped "hidden once more"
  kill "$tray_pid"; wait "$tray_pid" 2>/dev/null; tray_pid=
  wait_map_state IsViewable "the tray went away while the window was hidden"
  click 144 27
  wait_exit "a close click after the tray round trip"
  ;;
tray-frozen)
  # A tray that owns its selection but never takes the icon in.
  start_tray
  kill -STOP "$tray_pid"
  start_player
  wait_scene cover "$cover" >/dev/null
  click 124 27  # the minimise button
  sleep 2
  xwininfo -id "$wid" | grep -q 'Map State: IsViewable' || fail "the window was hidden with no icon to bring it back"
  note "minimise with an icon that never docked leaves the window reachable"
  kill -CONT "$tray_pid"
  for _ in $(seq 200); do xwininfo -root -tree | grep -q '"larkspin-tray"' && break; sleep 0.1; done
  sleep 1
  click 124 27
  wait_map_state IsUnMapped "minimise once the icon has docked"
  ;;
signals)
  for signal in TERM INT HUP; do
    start_player
    wait_sound loud "playing before SIG$signal" >/dev/null
    kill -"$signal" "$player_pid"
    wait_exit "SIG$signal"
    r=$(measured 1); is_silent "$r" || fail "sound after SIG$signal (RMS $r)"
    [ -z "$(xdotool search --name '^Larkspin\[one\]$' 2>/dev/null)" ] || fail "a window is left after SIG$signal"
  done
  ;;
display-lost)
  start_player
  wait_sound loud "playing before the display goes" >/dev/null
  kill -9 "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=
  wait_exit "the display went away" 1
  grep -q "connection to the display was lost" "$out/player.log" || fail "the player did not say the display was lost"
  [ "$(wc -l <"$out/player.log")" = 1 ] || fail "more than one line on stderr when the display went away"
  r=$(measured 1); is_silent "$r" || fail "sound after the display went away (RMS $r)"
  ;;
folders)
  # A disk: the player beside its music, started from elsewhere.
  mkdir -p "$scratch/disk" "$scratch/elsewhere"
  cp "$player" "$scratch/disk/larkspin"
  mv "$music/1-tone.ogg" "$scratch/disk/"
  start_player "$scratch/elsewhere" "$scratch/disk/larkspin"
  heard_first 440 "a disk started from another folder"
  kill -TERM "$player_pid"; wait_exit "SIGTERM"
  # The same disk started in its own folder.
  start_player "$scratch/disk" ./larkspin
  wait_sound loud "the disk started in its own folder" >/dev/null
  kill -TERM "$player_pid"; wait_exit "SIGTERM"
  # A folder named on the command line: the module, not the working folder's.
  mkdir -p "$scratch/cwd-music"
  cp "$scratch/disk/1-tone.ogg" "$scratch/cwd-music/"
  start_player "$scratch/cwd-music" "$player" "$music"
  heard_module "a FOLDER argument"
  kill -TERM "$player_pid"; wait_exit "SIGTERM"
  # Not a disk (nothing to play beside the program): the working folder.
  start_player "$scratch/cwd-music" "$player"
  wait_sound loud "the working folder of a player that is no disk" >/dev/null
  kill -TERM "$player_pid"; wait_exit "SIGTERM"
  # A folder that does not exist: one line, exit 1, no window.
  "$player" "$scratch/missing" 2>"$out/missing.log"; status=$?
  [ "$status" = 1 ] && [ "$(wc -l <"$out/missing.log")" = 1 ] || fail "a missing folder: status $status"
  note "a missing folder: $(cat "$out/missing.log")"
  ;;
bad-tracks)
  start_player
  heard_first 440 "the short stream"
  heard_module "after the short stream and the broken module"
  ;;
windows-m3u)
  start_player
  heard_first 440 "the playlist's first entry, tunes\\LIVE\\zulu.OGG"
  heard 660 "its second, TUNES\\caf\\xe9.ogg in Windows-1252"
  ;;
no-music)
  start_player
  wait_scene cover "$cover" >/dev/null
  r=$(measured 1)
  is_silent "$r" || fail "sound from an empty folder (RMS $r)"
  note "no music, no sound: RMS $r"
  click 144 27
  wait_exit "a close click with no music"
  ;;
mpris)
  start_bus
  start_player
  wait_sound loud "playing at start" >/dev/null
  p() { playerctl --player=larkspin "$@" 2>>"$out/playerctl.log"; }
  # wait_bus WHAT COMMAND... EXPECTED: playerctl answers EXPECTED within 10 s.
  wait_bus() {
    local what=$1 got=
    shift
    local want=${*: -1}
    for _ in $(seq 100); do
      got=$(p "${@:1:$#-1}")
      [ "$got" = "$want" ] && { note "$what: $want"; return 0; }
      sleep 0.1
    done
    fail "$what: playerctl says '${got}', not '$want'"
  }
  wait_bus "the player on the bus, its title" metadata title 1-tone
  wait_bus "its status" status Playing
  note "its length: $(p metadata mpris:length) us, its volume: $(p volume)"
  p play-pause
  wait_bus "playerctl play-pause" status Paused
  wait_sound silent "paused from the bus" >/dev/null
  p play-pause
  wait_bus "playerctl play-pause again" status Playing
  wait_sound loud "resumed from the bus" >/dev/null
  p next
  wait_bus "playerctl next" metadata title 2-electro
  heard_module "the next track from the bus"
  p previous
  wait_bus "playerctl previous" metadata title 1-tone
  heard_first 440 "the previous track from the bus"
  p volume 0
  wait_bus "playerctl volume 0" volume 0.000000
  wait_sound silent "volume 0 from the bus" >/dev/null
  p volume 0.5
  wait_bus "playerctl volume 0.5" volume 0.500000
  wait_sound loud "volume 0.5 from the bus" >/dev/null
  # The menu of a right click: its first item pauses.
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y )) click 3
  read -r mx my < <(find_window larkspin-menu "no menu after a right click on the window")
  note "the menu opens at $mx,$my"
  shot menu >/dev/null
  xdotool mousemove $(( mx + 20 )) $(( my + 14 )) sleep 0.3 click 1
  wait_bus "the menu's first item" status Paused
  xwininfo -root -tree | grep -q '"larkspin-menu"' && fail "the menu stayed after the choice"
  p play
  wait_bus "playerctl play" status Playing
  ;;
second-start)
  start_tray
  start_player
  wait_scene cover "$cover" >/dev/null
  read -r ix iy < <(find_icon)
  # stacked_above: whether the player's window lies above the tray's panel
  # (xwininfo lists the root's children top first).
  stacked_above() {
    local children ours panel
    children=$(xwininfo -root -children)
    ours=$(grep -nE "^ +$(printf '0x%x' "$wid") " <<<"$children" | cut -d: -f1)
    panel=$(grep -n '"panel": ("panel"' <<<"$children" | cut -d: -f1)
    [ -n "$ours" ] && [ -n "$panel" ] && [ "$ours" -lt "$panel" ]
  }
  # The panel on top first, so that coming to the front means something.
  xdotool windowraise "$(xdotool search --classname '^panel$' | head -1)"
  stacked_above && fail "the tray's panel could not be put above the window"
  xdotool mousemove $(( ix + 4 )) $(( iy + 4 )) click 1
  wait_map_state IsUnMapped "a click on the icon hides the window"
  started=$(date +%s%N)
  (cd "$music" && timeout -k 5 30 "$player" >"$out/second.log" 2>&1)
  status=$?
  took=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$status" = 0 ] || fail "the second start ended with status $status (see $out/second.log)"
  note "the second start ended with 0 after $took ms"
  wait_map_state IsViewable "the first player's window is back"
  [ "$(xdotool search --name '^Larkspin\[one\]$' | wc -l)" = 1 ] || fail "more than one player window"
  stacked_above || fail "the window came back below the tray's panel"
  note "the window is back on top (above the tray's panel, which was above it)"
  kill -0 "$player_pid" 2>/dev/null || fail "the first player ended"
  wait_sound loud "the first player plays on" >/dev/null
  # --new-instance: a second window beside the first.
  (cd "$music" && exec "$player" --new-instance) >"$out/other.log" 2>&1 &
  other_pid=$!
  for _ in $(seq 300); do
    [ "$(xdotool search --name '^Larkspin\[one\]$' | wc -l)" = 2 ] && break
    kill -0 "$other_pid" 2>/dev/null || fail "the --new-instance player ended (see $out/other.log)"
    sleep 0.1
  done
  [ "$(xdotool search --name '^Larkspin\[one\]$' | wc -l)" = 2 ] || fail "--new-instance showed no second window"
  note "--new-instance runs a second player beside the first"
  kill -TERM "$other_pid"; wait "$other_pid"; status=$?; other_pid=
  [ "$status" = 0 ] || fail "the --new-instance player ended with $status"
  clean_log "$out/other.log" "the --new-instance player"
  clean_log "$out/second.log" "the second start"
  ;;
other-disk)
  start_player
  wait_scene cover "$cover" >/dev/null
  heard 440 "the first disk"
  mkdir "$scratch/other"
  sox -n -r 44100 -c 2 "$scratch/other/only.ogg" synth 60 sine 660 vol 0.5 2>>"$out/sox.log" || skip "sox failed"
  (cd "$scratch/other" && exec "$player") >"$out/other.log" 2>&1 &
  other_pid=$!
  wait_exit "the first player, after another disk started"
  kill -0 "$other_pid" 2>/dev/null || fail "the second player ended (see $out/other.log)"
  heard 660 "the second disk plays its own music"
  kill -TERM "$other_pid"; wait "$other_pid"; status=$?; other_pid=
  [ "$status" = 0 ] || fail "the second player ended with $status"
  clean_log "$out/other.log" "the second disk's player"
  ;;
wheel-esc)
  start_player
  wait_scene cover "$cover" >/dev/null
  wait_sound loud "playing at start" >/dev/null
  xdotool mousemove $(( wx + rest_x )) $(( wy + rest_y )) click --repeat 10 --delay 80 5
  wait_sound silent "the wheel ten notches down (volume 0)" >/dev/null
  xdotool click --repeat 5 --delay 80 4
  wait_sound loud "the wheel five notches up (volume 50)" >/dev/null
  key XF86AudioPlay; wait_sound silent "the media play / pause key" >/dev/null
  key XF86AudioPlay; wait_sound loud "the media play / pause key again" >/dev/null
  key space; wait_sound silent "Space" >/dev/null
  key space; wait_sound loud "Space again" >/dev/null
  # The media volume keys back to full: the module is heard well there.
  key --delay 100 XF86AudioRaiseVolume XF86AudioRaiseVolume XF86AudioRaiseVolume XF86AudioRaiseVolume \
    XF86AudioRaiseVolume
  for _ in $(seq 10); do
    r=$(measured 1); awk -v r="$r" 'BEGIN { exit !(r > 0.3) }' && break
  done
  awk -v r="$r" 'BEGIN { exit !(r > 0.3) }' || fail "the volume keys did not bring the tone back to full (RMS $r)"
  note "the media volume keys, five up (volume 100): RMS $r"
  key XF86AudioNext; heard_module "the media next key"
  credits=$(credits_samples)
  click 134 27  # the maximise button: the credits
  wait_scene credits "$credits" >/dev/null
  note "the credits show"
  key Escape
  wait_scene cover "$cover" >/dev/null
  note "Esc leads back to the cover"
  ;;
tray-argb)
  start_compositor
  start_argb_tray
  start_player
  wait_scene cover "$cover" >/dev/null
  read -r ix iy < <(find_icon)
  id=$(xdotool search --classname '^larkspin-tray$' | head -1)
  depth=$(xwininfo -id "$id" | sed -n 's/.*Depth: *//p')
  size=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ "$depth" = 32 ] || fail "the icon window has depth $depth on a tray that offers 32"
  note "the icon: a window of depth $depth, $size at $ix,$iy"
  # colour X Y: the screen's colour there as RRGGBB.
  colour() { convert "$f" -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -1 | tr -d '#'; }
  # Screenshots until the icon is drawn (10 s at most); then its corner.
  for _ in $(seq 50); do
    f=$(shot tray)
    centre=$(colour $(( ix + ${size%x*} / 2 )) $(( iy + ${size#*x} / 2 + 4 )))
    [ "$centre" != "$panel_colour" ] && break
    rm -f "$f"; sleep 0.2
  done
  convert "$f" -crop "40x36+$(( ix - 8 ))+$(( iy - 6 ))" +repage -scale 800% "$out/tray-argb-icon.png"
  corner=$(colour $(( ix + 1 )) $(( iy + 1 )))
  note "the panel: $panel_colour; the icon's corner: $corner, its centre: $centre"
  [ "$corner" = "$panel_colour" ] || fail "the icon's transparent corner shows $corner, not the panel's $panel_colour"
  [ "$centre" != "$panel_colour" ] || fail "the icon is not drawn"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
end_player "SIGTERM at the end of the run"
echo "PASS ($mode)"
