#!/usr/bin/env bash
# Makes the pictures of README.md and docs/making-a-disk.md from a fresh
# build:
#
#   docs/readme-player.png  the player on a desktop: build/larkspin playing the
#                           demo folder on a private Xvfb, with xcompmgr so its
#                           alpha shows over the backdrop, and its sound going
#                           into a PulseAudio null sink; taken with ImageMagick's
#                           import once the cover is lit by the music
#   docs/readme-cover.webp  six seconds of the cover reacting to stars.s3m of the
#                           demo folder: larkspin-kit preview
#   docs/disk-pictures.png  the three pictures of the example disk
#                           (scripts/make-disk-example.sh)
#   docs/disk-player.png    that disk's player on the same desktop, started
#   docs/disk-credits.png   from another folder, on its cover and its credits
#   docs/datamap-pictures.png, docs/datamap-preview.webp
#                           a data map painted as pictures, and how it lights
#
# usage: bash scripts/make-readme-pictures.sh
# Installs its packages with apt, builds with the default preset, and leaves
# its logs in build/readme-pictures/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
bash scripts/make-demo.sh build/demo
log=$(realpath build)/readme-pictures
mkdir -p "$log"

# --- The cover, offline ------------------------------------------------------------
build/larkspin-kit preview build/demo/stars.s3m docs/readme-cover.webp 6 --from 1
echo "make-readme-pictures: docs/readme-cover.webp, $(stat -c %s docs/readme-cover.webp) bytes"

# --- The player on a desktop ---------------------------------------------------------
# Every service started here is stopped on the way out, by its own id.
pids=()
scratch=$(mktemp -d /tmp/larkspin-readme.XXXXXX)
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 700 "$scratch"
export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_SINK WAYLAND_DISPLAY
printf 'autospawn = no\n' >"$scratch/client.conf"
export PULSE_CLIENTCONFIG=$scratch/client.conf

# wait_for WHAT COMMAND...: retries the command for up to 20 s.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "make-readme-pictures: $what did not start (logs in $log)" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$log/xvfb.log" 2>&1 &
pids+=($!)
wait_for Xvfb test -s "$scratch/display"
export DISPLAY=:$(head -1 "$scratch/display")
wait_for Xvfb xwininfo -root

pulseaudio --daemonize=no --system=no --exit-idle-time=-1 -n --log-target=stderr \
  --load="module-null-sink sink_name=readme" --load=module-native-protocol-unix >"$log/pulse.log" 2>&1 &
pids+=($!)
wait_for PulseAudio pactl info
pactl set-default-sink readme

# The backdrop: a soft gradient in a window of ImageMagick's display that
# covers the screen; the player's window, mapped later, lies above it.
convert -size 1280x1024 gradient:'#5b6f8f'-'#c9b6a4' "$scratch/backdrop.png"
display -geometry +0+0 -borderwidth 0 "$scratch/backdrop.png" >"$log/display.log" 2>&1 &
pids+=($!)
wait_for "the backdrop" sh -c "xwininfo -root -children | grep -qi '(\"display'"
xcompmgr -n >"$log/xcompmgr.log" 2>&1 &
pids+=($!)
wait_for xcompmgr sh -c "xwininfo -root -children | grep -q '\"xcompmgr\"'"

# shoot FOLDER PROGRAM NAME: starts PROGRAM in FOLDER and waits for its
# window, named NAME; leaves its pid in player and its corner in x, y.
shoot() {
  (cd "$1" && exec "$2") >"$log/player.log" 2>&1 &
  player=$!
  pids+=("$player")
  wait_for "the player's window" sh -c "xdotool search --name '^$3\$' | grep -q ."
  xdotool mousemove 5 5  # no button lit by the pointer
  # The logo shows for about 2.6 s, then the cover fades in with the music.
  sleep 7
  local info
  info=$(xwininfo -id "$(xdotool search --name "^$3\$" | head -1)")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
}
# crop OUT: the window and a margin, from the screen.
crop() {
  local margin=24
  import -window root "$log/screen.png"
  convert "$log/screen.png" -crop "$((430 + 2 * margin))x$((248 + 2 * margin))+$((x - margin))+$((y - margin))" \
    +repage -strip "$1"
  echo "make-readme-pictures: $1, $(stat -c %s "$1") bytes"
}

shoot build/demo ../larkspin 'Larkspin\[one\]'
crop docs/readme-player.png
kill "$player"

# --- The example disk of docs/making-a-disk.md -----------------------------------------
bash scripts/make-disk-example.sh build/disk-example >"$log/disk-example.log"
montage build/disk-example/skin/{cover,coverover,prelogo}.png -tile 3x1 -geometry 430x248+8+8 \
  -background none -strip docs/disk-pictures.png
shoot / "$(realpath build/disk-example/night-songs/night-songs)" 'Night Songs'
crop docs/disk-player.png
xdotool mousemove $((x + 134)) $((y + 27)) click 1 mousemove 5 5  # the credits button
sleep 9
crop docs/disk-credits.png
kill "$player"

# A data map painted as two pictures: the bands in their colours (three
# rings on the record, a lamp), the levels in grey rising to the right, so
# the left of each ring lights first.
maps=build/disk-example/datamap
mkdir -p "$maps"
convert -size 430x248 xc:black -fill none -strokewidth 6 \
  -stroke '#FF0000' -draw 'circle 120,100 120,30' -stroke '#FFFF00' -draw 'circle 120,100 120,44' \
  -stroke '#00FFFF' -draw 'circle 120,100 120,58' -stroke none -fill '#FF00FF' -draw 'circle 390,215 390,205' \
  "PNG24:$maps/bands.png"
convert -size 430x248 xc: -fx '0.04 + 0.9 * i / w' "PNG24:$maps/levels.png"
build/larkspin-kit datamap "$maps/bands.png" "$maps/levels.png" "$maps/coverdata.png" \
  --preview docs/datamap-preview.webp --music build/demo/stars.s3m --seconds 4 >"$log/datamap.log"
montage "$maps/bands.png" "$maps/levels.png" -tile 2x1 -geometry 430x248+8+8 -background none -strip \
  docs/datamap-pictures.png
echo "make-readme-pictures: docs/datamap-preview.webp, $(stat -c %s docs/datamap-preview.webp) bytes"
