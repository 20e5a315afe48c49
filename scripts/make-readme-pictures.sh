#!/usr/bin/env bash
# Makes the two pictures at the top of README.md from a fresh build:
#
#   docs/readme-player.png  the player on a desktop: build/larkspin playing the
#                           demo folder on a private Xvfb, with xcompmgr so its
#                           alpha shows over the backdrop, and its sound going
#                           into a PulseAudio null sink; taken with ImageMagick's
#                           import once the cover is lit by the music
#   docs/readme-cover.webp  six seconds of the cover reacting to stars.s3m of the
#                           demo folder: larkspin-kit preview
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$log/xvfb.log" 2>&1 &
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

(cd build/demo && exec ../larkspin) >"$log/player.log" 2>&1 &
pids+=($!)
wait_for "the player's window" sh -c "xdotool search --name '^Larkspin\\[one\\]\$' | grep -q ."
xdotool mousemove 5 5  # no button lit by the pointer
# The logo shows for about 2.6 s, then the cover fades in with the music.
sleep 7
wid=$(xdotool search --name '^Larkspin\[one\]$' | head -1)
info=$(xwininfo -id "$wid")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
import -window root "$log/screen.png"
margin=24
convert "$log/screen.png" -crop "$((430 + 2 * margin))x$((248 + 2 * margin))+$((x - margin))+$((y - margin))" \
  +repage -strip docs/readme-player.png
echo "make-readme-pictures: docs/readme-player.png, $(stat -c %s docs/readme-player.png) bytes"
