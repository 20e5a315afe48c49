#!/usr/bin/env bash
# The example of docs/making-a-disk.md, made the way a disk maker makes a
# disk, with the built kit and ImageMagick only:
#
#   FOLDER/music/        the demo music (scripts/make-demo.sh) and a playlist
#   FOLDER/skin/         three pictures and a disk.ini:
#                          cover.png      the shipped cover recoloured, with the
#                                         disk's title painted over the player's
#                          coverover.png  the same, lit
#                          prelogo.png    an intro logo drawn from nothing
#                          disk.ini       title, web page, ticker colours, credits
#   FOLDER/night-songs/  the disk: larkspin-kit disk
#
# usage: bash scripts/make-disk-example.sh [FOLDER]   (default build/disk-example)
# Needs build/larkspin-kit and build/larkspin (cmake --build --preset default);
# LARKSPIN_BUILD=DIR takes them from another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LARKSPIN_BUILD:-build}
kit=$build/larkspin-kit
out=${1:-$build/disk-example}
rm -rf "$out/skin" "$out/night-songs" "$out/shipped"
mkdir -p "$out/skin"
bash scripts/make-demo.sh "$out/music" >/dev/null
printf '#EXTM3U\n#EXTINF:0,Stars\nstars.s3m\n#EXTINF:0,Chime\nstreams/chime.ogg\n#EXTINF:0,Frozen\nfrozen-mainzik.xm\n' \
  >"$out/music/night.m3u"

# The shipped pictures, as TGA files; ImageMagick turns them the right way
# up only when asked (-auto-orient).
"$kit" pak extract "$build/data.pak" "$out/shipped"

# paint_title PICTURE: the shipped cover or its lit twin, recoloured, with
# the title over the sleeve's and the deck's.
paint_title() {
  convert "$out/shipped/$1.tga" -auto-orient -modulate 105,110,45 \
    \( -size 160x44 xc:'#1a2340' -alpha set -channel A -evaluate set 92% +channel \) -geometry +236+20 -composite \
    -font DejaVu-Sans-Bold -pointsize 17 -fill '#ffe9b0' -annotate +246+40 'NIGHT SONGS' \
    -font DejaVu-Sans -pointsize 10 -fill '#a0d8ff' -annotate +247+56 'a disk of tones and modules' \
    -fill 'rgb(29,41,36)' -draw 'rectangle 36,221 133,235' \
    -font DejaVu-Sans-Bold -pointsize 9 -fill '#b8d4c6' -annotate +40+232 'N I G H T   S O N G S' \
    "PNG32:$out/skin/$1.png"
}
paint_title cover
paint_title coverover
# The logo: a record and the title, inside the cover's shape.
convert -size 430x248 xc:none \
  \( -size 208x212 gradient:'#1b3a4a'-'#0b1424' \) -geometry +214+22 -composite \
  -fill '#0e1118' -draw 'circle 120,100 120,8' \
  -fill none -stroke '#23303a' -strokewidth 2 -draw 'circle 120,100 120,20' -draw 'circle 120,100 120,34' \
  -draw 'circle 120,100 120,48' -stroke none -fill '#5fd3c4' -draw 'circle 120,100 120,76' \
  -fill '#0e1118' -draw 'circle 120,100 120,96' \
  -font DejaVu-Sans-Bold -pointsize 30 -fill '#ffe9b0' -annotate +232+120 'NIGHT' -annotate +232+156 'SONGS' \
  -font DejaVu-Sans -pointsize 11 -fill '#a0d8ff' -annotate +234+180 'a disk of tones and modules' \
  "PNG32:$out/skin/prelogo.png"
cat >"$out/skin/disk.ini" <<'EOF'
# Night Songs: the disk's title, its web page and the ticker's colours.
title = Night Songs
web = https://example.org/night-songs
ticker = #ffe9b0
ticker-outline = #10202c

[credits]
NIGHT SONGS

Music
stars, softtec and standby from gl-117
frozen-mainzik from Frozen Bubble
a chime made with sox

Player
Larkspin, with a skin painted over its own

Thank you for listening!
EOF

# Both players when the Windows build is there, the Linux one alone otherwise.
players=(--only linux)
[ -f build-windows/larkspin.exe ] && players=(--windows-player build-windows/larkspin.exe)
"$kit" disk "$out/night-songs" --music "$out/music" --skin "$out/skin" "${players[@]}"
