#!/usr/bin/env bash
# End to end: even loudness. Two tracks of the same music 12 dB apart (a
# tracker module and a copy of its rendering turned down by 12 dB) are
# played by the finished player on a private Xvfb, its sound recorded from a
# PulseAudio null sink; each recording is measured by larkspin-kit check,
# with the same library the disk's gains come from.
#
# usage: loudness_e2e.sh PLAYER KIT MODE OUTDIR
#   MODE: even    a disk made by larkspin-kit disk (loudness evened out by
#                 default): the two play within 1 LU of each other, and the
#                 true peak of what is heard stays at or below -1 dBTP
#         off     the same disk made with --loudness off: 12 dB apart
#         broken  a folder whose playlist carries broken gain lines: both
#                 play, at unity, 12 dB apart
# Exit 0 pass, 1 fail, 77 skipped (a tool or fixture is missing, or Xvfb or
# PulseAudio will not start). Logs and recordings stay in OUTDIR.
set -u
player=$(realpath -m "$1") kit=$(realpath -m "$2") mode=$3 out=$(realpath -m "$4")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_guard 280
[ -x "$player" ] || fail "no player at $player"
[ -x "$kit" ] || fail "no larkspin-kit at $kit"
e2e_scratch
for tool in Xvfb xdotool xwininfo pulseaudio pactl parec sox awk; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# --- The music: a module, and its rendering 12 dB quieter ----------------------
module=/usr/share/games/gl-117/music/electro.s3m
[ -f "$module" ] || skip "no tracker module at $module (package gl-117-data)"
music=$scratch/music
mkdir "$music"
cp "$module" "$music/1-electro.s3m"
"$kit" render "$module" "$scratch/electro.wav" 40 >"$out/kit.log" 2>&1 || fail "larkspin-kit render failed"
sox -D "$scratch/electro.wav" "$music/2-electro-quiet.wav" vol 0.2512 2>>"$out/kit.log" || fail "sox failed"

# --- Measuring ----------------------------------------------------------------------
# loudness FILE: "LUFS DBTP" of a recording, as larkspin-kit check reads it.
loudness() {
  local d
  d=$(mktemp -d "$scratch/measure.XXXX")
  sox "$1" "$d/heard.wav" 2>>"$out/kit.log" || fail "sox cannot read the recording $1"
  "$kit" check "$d" 2>>"$out/kit.log" | tee -a "$out/check.log" | awk '$1 == 1 && NF >= 6 { print $2, $3 }'
}
# at_most A B: A <= B (decimal numbers).
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

# --- The folder the player plays ----------------------------------------------------
case $mode in
even | off)
  options=()
  [ "$mode" = off ] && options=(--loudness off)
  "$kit" disk "$scratch/disk" --music "$music" --player "$player" --only linux "${options[@]}" >"$out/disk.log" 2>&1 ||
    fail "larkspin-kit disk failed (see $out/disk.log)"
  folder=$scratch/disk program=$scratch/disk/larkspin
  cp "$folder/larkspin.m3u" "$out/"
  gains=$(grep -c '^#LARKSPIN-GAIN:' "$folder/larkspin.m3u")
  if [ "$mode" = even ]; then
    [ "$gains" = 2 ] || fail "the disk's playlist holds $gains gain lines, not 2 (see $out/larkspin.m3u)"
  else
    [ "$gains" = 0 ] || fail "with --loudness off the disk's playlist holds $gains gain lines"
  fi
  note "the disk's playlist: $(tr -d '\r' <"$folder/larkspin.m3u" | paste -sd' ')"
  ;;
broken)
  printf '#EXTM3U\r\n#LARKSPIN-GAIN:-12x dB\r\n#EXTINF:-1,Electro\r\n1-electro.s3m\r\n#LARKSPIN-GAIN:+99 dB\r\n2-electro-quiet.wav\r\n' \
    >"$music/disk.m3u"
  folder=$music program=$player
  ;;
*) fail "unknown mode $mode" ;;
esac

start_display
start_sound
start_player "$folder" "$program"
# Each track from five seconds in (past its fade-in and the module's quiet
# opening bars, so that a recorder starting a little late or early hears
# the same loudness) for sixteen seconds: both recordings hold the same
# stretch of the music. Once the first track is heard, X (play) starts it
# again from its beginning, B (next) starts the second.
wait_sound loud "the first track" >/dev/null
key x
sleep 5
first=$(record 16)
key b
sleep 5
second=$(record 16)
kill -0 "$player_pid" 2>/dev/null || fail "the player ended while it played"
read -r lufs1 peak1 < <(loudness "$first")
read -r lufs2 peak2 < <(loudness "$second")
[ -n "${lufs1:-}" ] && [ -n "${lufs2:-}" ] || fail "larkspin-kit check could not measure the recordings (see $out/check.log)"
step=$(awk -v a="$lufs1" -v b="$lufs2" 'BEGIN { printf "%.1f", a - b }')
note "heard: the module $lufs1 LUFS, $peak1 dBTP; the quiet copy $lufs2 LUFS, $peak2 dBTP; $step LU apart"

case $mode in
even)
  within "$lufs1" "$lufs2" 1 || fail "with even loudness the two tracks are heard $step LU apart"
  at_most "$peak1" -1 && at_most "$peak2" -1 || fail "a true peak above -1 dBTP was heard ($peak1, $peak2)"
  ;;
off | broken)
  within "$step" 12 1 || fail "at unity the two tracks are heard $step LU apart, not 12"
  [ -z "$(grep -i gain "$out/player.log")" ] || fail "the player said something about gains: $(cat "$out/player.log")"
  ;;
esac
echo "PASS ($mode)"
