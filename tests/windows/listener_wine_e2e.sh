#!/usr/bin/env bash
# End to end: larkspin.exe under Wine as a Windows listener meets it, on the
# display, sound server and Wine prefix that scripts/windows-test.sh has
# started (DISPLAY, XDG_RUNTIME_DIR, WINEPREFIX). Watched with xwininfo,
# xprop, screenshots and recordings of the null sink "cap"; driven with
# xdotool. Each part fails the script with a line saying what was seen:
#   frames     100 frames a second in the cover scene, counted over 5 s from
#              the player's frame log (LARKSPIN_TICK_LOG)
#   device     the default sound server sink switched while a track plays:
#              whether the sound follows to the new one (reported either way;
#              it must at least go on somewhere)
#   title      a disk titled "Café Nights — Ωmega" shows that title on the
#              window (_NET_WM_NAME)
#   disk       a disk the kit makes for Windows from the maker's cover, its
#              player started from another folder: the maker's cover on the
#              screen (static pixels), the disk's title on the window, the
#              playlist's first track heard (not the folder's)
#   arguments  larkspin.exe FOLDER, TRACK (starts at that track: its pitch),
#              LIST.m3u written in Windows-1252 naming Café.xm (plays it),
#              and a missing file: a message box, then exit status 1
#   disks      a second start of another folder: the first fades out and ends
#              with 0, the second plays its own music; of the same folder:
#              the first comes back from the tray and the second ends with 0
#   scale      with LogPixels 192 the window is 860x496 and its picture is
#              the 430x248 picture with every pixel doubled: the logo's
#              frame whole; the paused cover but for the band where the
#              ticker scrolls on
# Screenshots, recordings and logs stay in OUTDIR.
#
# usage: listener_wine_e2e.sh PLAYER_EXE DATA_PAK LINUX_KIT OUTDIR [PART...]
# (all parts, in the order above, without PART)
set -u
player=$(realpath -m "$1") pak=$(realpath -m "$2") kit=$(realpath -m "$3") out=$(realpath -m "$4")
shift 4
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(frames device title disk arguments disks scale)
mkdir -p "$out" && rm -rf "${out:?}"/*

fail() {
  echo "FAIL: $*" >&2
  kill -TERM $$
  exit 1
}
note() { echo "-- $*"; }
# shellcheck source=../support/skin_pixels.sh
. "$(dirname "$0")/../support/skin_pixels.sh"
helper_pids=() player_pids=() rec_pid=
cleanup() {
  for pid in "${player_pids[@]}" $rec_pid "${helper_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1
  pactl set-default-sink cap >/dev/null 2>&1
  [ -n "${second_sink:-}" ] && pactl unload-module "$second_sink" >/dev/null 2>&1
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
for var in DISPLAY XDG_RUNTIME_DIR WINEPREFIX; do [ -n "${!var:-}" ] || fail "$var is not set"; done
for f in "$player" "$pak" "$kit"; do [ -e "$f" ] || fail "$f is missing"; done
module=/usr/share/games/gl-117/music/electro.s3m
xm=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
[ -f "$module" ] || fail "no tracker module at $module (package gl-117-data)"
[ -f "$xm" ] || fail "no XM module at $xm (package frozen-bubble-data)"

# --- Fixtures ------------------------------------------------------------------------------
# Folder A: a 440 Hz tone, then a 660 Hz one, then a module. Folder B: a
# 550 Hz tone. Folder C: "Café.xm" (UTF-8 on disk) and a list written by a
# Windows program in Windows-1252 naming it, beside a tone the list leaves
# out.
tone() { sox -n -r 44100 -c 2 "$1" synth "$3" sine "$2" vol 0.5 || fail "sox cannot write $1"; }
A=$out/A B=$out/B C=$out/C
mkdir -p "$A" "$B" "$C"
tone "$A/1 low.ogg" 440 90
tone "$A/2 high.ogg" 660 90
cp "$module" "$A/3 module.s3m"
tone "$B/only.ogg" 550 90
cp "$xm" "$C/Caf"$'\xc3\xa9'".xm"
tone "$C/other.ogg" 440 90
printf '#EXTM3U\r\n#EXTINF:60,Caf\xe9\r\nCaf\xe9.xm\r\n' >"$C/list.m3u"
win() { winepath -w "$1" 2>/dev/null; }

# --- Observing -------------------------------------------------------------------------------
# start NAME ARGS...: the player with those arguments (Windows paths), in
# its own working folder; sets pid and, once its window shows, wid wx wy ww wh.
pid= wid= wx= wy= ww= wh=
start() {
  local name=$1
  shift
  (cd "$out" && exec wine "$player" "$@") </dev/null >"$out/player-$name.log" 2>&1 &
  pid=$!
  player_pids+=("$pid")
  find_window "$name" "$pid"
}
# The visible window of wine process $2 (its pid is the window's _NET_WM_PID).
find_window() {
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --pid "$2" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$2" 2>/dev/null || fail "$1: the player ended before its window appeared"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$1: no window within 60 s"
  geometry
  note "$1: window at $wx,$wy ${ww}x$wh"
}
geometry() {
  local info
  info=$(xwininfo -id "$wid")
  wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  ww=$(sed -n 's/.*Width: *//p' <<<"$info")
  wh=$(sed -n 's/.*Height: *//p' <<<"$info")
}
# click X Y: a click at a point of the window in the skin's pixels.
scale=1
click() {
  xdotool mousemove $((wx + $1 * scale + scale / 2)) $((wy + $2 * scale + scale / 2)) sleep 0.2 click 1 sleep 0.2
  xdotool mousemove $((wx + 330 * scale)) $((wy + 30 * scale))
}
key() { xdotool mousemove $((wx + 330 * scale)) $((wy + 30 * scale)) key "$1"; }
# wait_exit NAME PID STATUS: the process ends within 30 s with STATUS.
wait_exit() {
  for _ in $(seq 300); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$2" 2>/dev/null && fail "$1: still running after 30 s"
  wait "$2"
  local status=$?
  [ "$status" = "$3" ] || fail "$1: ended with status $status, not $3"
  note "$1: ended with status $status"
}
# close NAME: the close button fades to the credits; a click beside them
# ends the player.
close() {
  click 40 60
  sleep 1
  click 144 28
  sleep 4
  click 40 60
  wait_exit "$1" "$pid" 0
}

record() {
  parec -d "$2.monitor" --file-format=wav "$1" 2>>"$out/parec.log" &
  rec_pid=$!
  sleep "$3"
  kill -INT "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=
}
rms() { sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }
pitch() { sox "$1" -n remix 1 stat 2>&1 | awk '/^Rough +frequency/ { print $3 }'; }
# heard WHAT LOW HIGH [SINK]: within 60 s a loud recording whose rough pitch
# lies in LOW..HIGH (0 0: anything but the 440 Hz tone's 420..460).
heard() {
  local f=$out/heard-${1// /-}.wav r= p=
  for _ in $(seq 20); do
    record "$f" "${4:-cap}" 3
    r=$(rms "$f") p=$(pitch "$f")
    if awk -v r="$r" -v p="$p" -v lo="$2" -v hi="$3" \
         'BEGIN { loud = r > 0.05; exit !(loud && (lo == 0 ? (p < 420 || p > 460) : (p >= lo && p <= hi))) }'; then
      note "$1: RMS $r, rough pitch $p Hz"
      return 0
    fi
  done
  fail "$1: not heard (last: RMS $r, rough pitch $p Hz)"
}
silent_on() {
  local f=$out/silent-$1.wav
  record "$f" "$1" 3
  awk -v r="$(rms "$f")" 'BEGIN { exit !(r != "" && r < 0.0005) }'
}
shot() { import -window root -crop "${ww}x$wh+$wx+$wy" +repage "$out/$1.png"; }

xsetroot -solid black
xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
helper_pids+=($!)
sleep 1

# --- Frames: 100 a second ------------------------------------------------------------------------
part_frames() {
  ticks=$out/ticks.txt
  LARKSPIN_TICK_LOG=$(win "$ticks") start frames "$(win "$A")"
  click 40 60  # the logo gives way to the cover
  sleep 2
  t0=$(date +%s%3N)
  sleep 5
  t1=$(date +%s%3N)
  close frames
  [ -s "$ticks" ] || fail "frames: the player wrote no frame log"
  frames=$(awk -v a="$t0" -v b="$t1" '$1 >= a && $1 < b { n++ } END { print n + 0 }' "$ticks")
  rate=$(awk -v n="$frames" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", n * 1000 / (b - a) }')
  awk -v r="$rate" 'BEGIN { exit !(r >= 98 && r <= 102) }' ||
    fail "frames: $frames frames in $((t1 - t0)) ms of the cover scene: $rate a second, not 100 +- 2"
  note "frames: $frames frames in $((t1 - t0)) ms of the cover scene, $rate a second"
}

# --- Device: the sound server's default sink changes while a track plays -------------------------
part_device() {
  second_sink=$(pactl load-module module-null-sink sink_name=cap2) || fail "device: no second null sink"
  start device "$(win "$A")"
  heard "device, on the first sink" 420 460
  local before after
  before=$(pactl list short sink-inputs | awk '{ print $1 }' | sort | tr '\n' ' ')
  pactl set-default-sink cap2
  sleep 2
  followed=no
  for _ in 1 2 3; do
    f=$out/device-second.wav
    record "$f" cap2 3
    awk -v r="$(rms "$f")" 'BEGIN { exit !(r > 0.05) }' && { followed=yes; break; }
  done
  after=$(pactl list short sink-inputs | awk '{ print $1 }' | sort | tr '\n' ' ')
  if [ $followed = yes ]; then
    silent_on cap || fail "device: the sound plays on both sinks"
    note "device: after the default sink changed the sound plays on the new one (RMS $(rms "$out/device-second.wav"))"
    if [ "$before" = "$after" ]; then
      note "device: the same stream (sink input $before) was moved there by the sound server"
    else
      note "device: the player opened a new stream there (sink inputs $before-> $after)"
    fi
  else
    heard "device, the sound still going on the first sink" 420 460
    note "device: Wine kept the stream on the sink it opened (the new default heard nothing)"
  fi
  pactl set-default-sink cap
  close device
  pactl unload-module "$second_sink"
  second_sink=
}

# --- Title: a disk's title in Unicode on the window ----------------------------------------------
part_title() {
  title=$'Caf\xc3\xa9 Nights \xe2\x80\x94 \xce\xa9mega'
  skin=$out/skin
  "$kit" pak extract "$pak" "$skin" >"$out/kit.log" 2>&1 || fail "title: the kit cannot extract $pak"
  # The archive is mounted as data.pak: its names go without "data/".
  printf 'title = %s\nweb = https://example.org/cafe\n' "$title" >"$skin/disk.ini"
  "$kit" pak create "$out/titled.pak" "$skin" >>"$out/kit.log" 2>&1 ||
    fail "title: the kit cannot make the titled skin"
  titled=$out/titled/larkspin.exe
  mkdir -p "$out/titled"
  python3 - "$player" "$out/titled.pak" "$titled" <<'EOF' || fail "title: cannot make the titled player"
import struct, sys
program = open(sys.argv[1], 'rb').read()
archive = open(sys.argv[2], 'rb').read()
trailer = struct.pack('<QQ', len(program), len(archive)) + b'LARKSPIN:SKINPAK'
open(sys.argv[3], 'wb').write(program + archive + trailer)
EOF
  player_saved=$player player=$titled
  start title "$(win "$A")"
  player=$player_saved
  shown=$(xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$shown" = "$title" ] || fail "title: the window is titled '$shown', not '$title'"
  note "title: _NET_WM_NAME is '$shown'"
  shot title
  close title
}

# --- A disk: made by the kit for Windows, started from another folder ---------------------------
part_disk() {
  local music=$out/disk-music disk=$out/disk maker=$out/disk-maker shown
  mkdir -p "$music" "$maker"
  tone "$music/a.ogg" 440 90
  tone "$music/b.ogg" 660 90
  # The list starts with b.ogg: a player that went by the names would
  # start with a.ogg, whose 90 s outlast the wait for b.ogg's pitch.
  printf '#EXTM3U\r\nb.ogg\r\na.ogg\r\n' >"$music/night.m3u"
  # The maker's cover: the shipped one recoloured (ImageMagick keeps a TGA's
  # bottom-up rows unless told to orient them).
  "$kit" pak extract "$pak" "$out/disk-shipped" >"$out/disk-kit.log" 2>&1 || fail "disk: the kit cannot extract $pak"
  convert "$out/disk-shipped/cover.tga" -auto-orient -modulate 100,130,160 "PNG32:$maker/cover.png" ||
    fail "disk: ImageMagick cannot make the maker's cover"
  "$kit" disk "$disk" --music "$music" --skin "$maker" --title "Night Songs" --only windows \
    --windows-player "$player" >"$out/disk.log" 2>&1 || fail "disk: the kit cannot make the disk: $(cat "$out/disk.log")"
  [ -f "$disk/night-songs.exe" ] && [ ! -e "$disk/night-songs" ] ||
    fail "disk: not a Windows disk: $(ls "$disk")"
  # The static pixels of the maker's cover as the kit packs it, and of the
  # shipped one: the screen must show the first and not the second.
  "$kit" skin "$maker" "$out/disk-skin.pak" >>"$out/disk-kit.log" 2>&1 &&
    "$kit" pak extract "$out/disk-skin.pak" "$out/disk-skin" >>"$out/disk-kit.log" 2>&1 ||
    fail "disk: the kit cannot pack the maker's skin: $(cat "$out/disk-kit.log")"
  local datamap=$out/disk-shipped/coverdata.tga covered shipped
  covered=$(samples "$out/disk-skin/cover.tga" "$datamap" "$cover_avoid" "$rest_x $rest_y")
  shipped=$(samples "$out/disk-shipped/cover.tga" "$datamap" "$cover_avoid" "$rest_x $rest_y")
  [ "$(wc -l <<<"$covered")" -ge 8 ] || fail "disk: fewer than 8 static pixels on the maker's cover"
  local player_saved=$player
  player=$disk/night-songs.exe
  start disk
  player=$player_saved
  shown=$(xprop -id "$wid" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$shown" = "Night Songs" ] || fail "disk: the window is titled '$shown', not 'Night Songs'"
  note "disk: night-songs.exe started from another folder, titled '$shown'"
  # The intro logo comes first; the cover follows within seconds.
  xdotool mousemove $((wx + rest_x)) $((wy + rest_y))
  local bad=unseen
  for _ in $(seq 60); do
    shot disk-cover
    bad=$(wx=0 wy=0 mismatches "$out/disk-cover.png" "$covered")
    [ -z "$bad" ] && break
    sleep 0.5
  done
  [ -z "$bad" ] || fail "disk: the maker's cover never showed (see $out/disk-cover.png): $(head -3 <<<"$bad")"
  [ -n "$(wx=0 wy=0 mismatches "$out/disk-cover.png" "$shipped")" ] || fail "disk: the screen shows the shipped cover"
  note "disk: the maker's cover shows ($(wc -l <<<"$covered") static pixels match it, the shipped cover's do not)"
  heard "disk: the playlist's first track, b.ogg" 640 680
  close disk
}

# --- Arguments: a folder, a track, a list, a missing file ---------------------------------------
part_arguments() {
  start folder "$(win "$A")"
  heard "folder: its first track" 420 460
  close folder
  start track "$(win "$A/2 high.ogg")"
  heard "track: starts at 2 high.ogg" 640 680
  close track
  start list "$(win "$C/list.m3u")"
  heard "list: the Windows-1252 entry Cafe.xm plays" 0 0
  close list
  missing=$(win "$A/missing.xm")
  (cd "$out" && exec wine "$player" "$missing") </dev/null >"$out/player-missing.log" 2>&1 &
  pid=$!
  player_pids+=("$pid")
  box=
  for _ in $(seq 300); do
    box=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "missing: ended before any window showed"
    sleep 0.1
  done
  [ -n "$box" ] || fail "missing: no message box within 30 s"
  wid=$box geometry
  note "missing: a window titled '$(xdotool getwindowname "$box")' (${ww}x$wh) says so"
  shot missing-box
  xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key --window "$box" Return
  wait_exit missing "$pid" 1
}

# --- Disks: a second start of another folder, then of the same ---------------------------------
part_disks() {
  start first "$(win "$A")"
  first=$pid
  heard "disks: the first disk" 420 460
  start second "$(win "$B")"
  second=$pid
  wait_exit "disks: the first player, after another disk started" "$first" 0
  heard "disks: the second disk plays its own music" 540 560
  # The second goes to the notification area; a start of its folder brings
  # it back and ends.
  key_wid=$wid
  click 124 26  # minimise
  for _ in $(seq 100); do xwininfo -id "$key_wid" | grep -q IsUnMapped && break; sleep 0.1; done
  xwininfo -id "$key_wid" | grep -q IsUnMapped || fail "disks: the minimise button did not hide the window"
  (cd "$out" && exec wine "$player" "$(win "$B")") </dev/null >"$out/player-third.log" 2>&1 &
  third=$!
  player_pids+=("$third")
  wait_exit "disks: a start of the same folder" "$third" 0
  for _ in $(seq 100); do xwininfo -id "$key_wid" | grep -q IsViewable && break; sleep 0.1; done
  xwininfo -id "$key_wid" | grep -q IsViewable || fail "disks: the running player did not come back"
  note "disks: the running player came back from the notification area"
  pid=$second
  close "disks: the second player"
}

# --- Scale: LogPixels 192 -------------------------------------------------------------------------
part_scale() {
  # The logo holds for two seconds at full opacity: the same frame at both
  # scales. The paused cover stands still but for the ticker.
  scaled_run() {
    local s=$1
    scale=$s
    start "scale-$s" "$(win "$A")"
    [ "$ww" = $((430 * s)) ] && [ "$wh" = $((248 * s)) ] || fail "scale $s: the window is ${ww}x$wh, not $((430 * s))x$((248 * s))"
    sleep 1  # into the logo's hold
    shot "scale-$s-logo"
    click 40 60
    sleep 2
    key c  # pause
    sleep 4  # the spectrum and the glow settle
    shot "scale-$s-cover"
    sleep 1
    shot "scale-$s-cover-later"
    close "scale $s"
  }
  scaled_run 1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
    fail "scale: cannot set LogPixels"
  scaled_run 2
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1
  scale=1
  python3 - "$out" <<'EOF' || fail "scale: the 2x picture is not the 1x picture with every pixel doubled"
import subprocess, sys
out = sys.argv[1]
def pixels(name):
    raw = subprocess.run(['convert', f'{out}/{name}.png', '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    return raw
W, H = 430, 248
def at(raw, width, x, y):
    i = (y * width + x) * 3
    return raw[i:i + 3]
def compare(one, two, still):
    differing = 0
    blocks = 0
    for y in range(H):
        for x in range(W):
            p = at(two, 2 * W, 2 * x, 2 * y)
            block = {p, at(two, 2 * W, 2 * x + 1, 2 * y), at(two, 2 * W, 2 * x, 2 * y + 1), at(two, 2 * W, 2 * x + 1, 2 * y + 1)}
            if len(block) != 1:
                blocks += 1
            if still(x, y) and p != at(one, W, x, y):
                differing += 1
    return blocks, differing
logo1, logo2 = pixels('scale-1-logo'), pixels('scale-2-logo')
blocks, differing = compare(logo1, logo2, lambda x, y: True)
print(f'-- scale: logo: {blocks} of {W * H} 2x2 blocks not uniform, {differing} pixels differ from the 1x frame')
ok = blocks == 0 and differing == 0
cover1, later1 = pixels('scale-1-cover'), pixels('scale-1-cover-later')
cover2 = pixels('scale-2-cover')
# The ticker scrolls on while the track is paused: its band (x 40..190 and
# a glyph beyond, about its line at y 144) and whatever else moved between
# two 1x shots are left out.
def ticker(x, y):
    return 30 <= x < 215 and 120 <= y < 185
moving = {(x, y) for y in range(H) for x in range(W) if at(cover1, W, x, y) != at(later1, W, x, y) or ticker(x, y)}
blocks, differing = compare(cover1, cover2, lambda x, y: (x, y) not in moving)
print(f'-- scale: paused cover: {blocks} blocks not uniform; of {W * H - len(moving)} pixels outside the ticker, {differing} differ')
ok = ok and blocks == 0 and differing == 0
sys.exit(0 if ok else 1)
EOF
}

for part in "${parts[@]}"; do
  declare -F "part_$part" >/dev/null || fail "no part $part"
  "part_$part"
done
echo "PASS (the Windows listener's player under Wine: ${parts[*]})"
