#!/usr/bin/env bash
# Assembles a demo music folder from freely licensed Debian packages plus a
# synthesized stream: modules on top, streams in a sub-folder.
set -euo pipefail
out=${1:-build/demo}
mkdir -p "$out/streams"
for m in stars softtec standby; do
  [ -f "$out/$m.s3m" ] || cp "/usr/share/games/gl-117/music/$m.s3m" "$out/"
done
[ -f "$out/frozen-mainzik.xm" ] || cp /usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm "$out/frozen-mainzik.xm"
if [ ! -f "$out/streams/chime.ogg" ]; then
  sox -n -r 44100 -c 2 "$out/streams/chime.ogg" synth 20 pluck C3 pluck E3 fade 0 20 3 2>/dev/null ||
    echo "make-demo: sox could not make the synthesized stream" >&2
fi
echo "make-demo: $(find "$out" -type f | wc -l) tracks in $out"
