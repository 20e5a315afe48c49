#!/usr/bin/env bash
# larkspin-kit skin, disk and datamap end to end, with the built kit and
# player only and pictures made by ImageMagick, as a disk maker would: a
# skin from PNG files, every refusal (one line a problem, exit 1, nothing
# left behind), a disk folder whose player carries the skin and finds it
# before its built-in one, and a data map painted as pictures.
set -euo pipefail
: "${KIT:?set KIT to the larkspin-kit binary}"
: "${PLAYER:?set PLAYER to the larkspin binary}"
: "${DATA_PAK:?set DATA_PAK to the data.pak the kit embeds}"
module=/usr/share/games/gl-117/music/stars.s3m
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in convert identify; do command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }; done
[ -f "$module" ] || { echo "SKIP: no module at $module"; exit 77; }

# A maker's skin: the shipped pictures as PNG, the closing scene recoloured.
"$KIT" pak extract "$DATA_PAK" "$work/shipped"
mkdir "$work/skin"
convert "$work/shipped/postcover.tga" -auto-orient -modulate 100,100,40 "PNG32:$work/skin/postcover.png"
convert "$work/shipped/b_play.tga" -auto-orient "PNG32:$work/skin/b_play.png"
printf 'title = Night Songs\nweb = https://example.org/night\n[credits]\nNIGHT SONGS\n\nThanks.\n' >"$work/skin/disk.ini"
printf 'passed over\n' >"$work/skin/notes.txt"

"$KIT" skin "$work/skin" "$work/skin.pak" >"$work/skin.out"
grep -q "^taken: postcover.png$" "$work/skin.out" || fail "skin: $(cat "$work/skin.out")"
grep -q "^passed over (not a skin file): notes.txt$" "$work/skin.out" || fail "skin: $(cat "$work/skin.out")"
"$KIT" pak list "$work/skin.pak" | cut -f1 >"$work/names"
[ "$(wc -l <"$work/names")" = 24 ] && grep -qx disk.ini "$work/names" || fail "skin archive: $(cat "$work/names")"

# Refusals: each is exit 1, one line per problem on stderr, nothing written.
expect_refusal() {  # what, lines, kit arguments...
  local what=$1 lines=$2 status=0
  shift 2
  "$KIT" "$@" >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "$what: exit $status"
  [ "$(wc -l <"$work/err")" = "$lines" ] || fail "$what: stderr: $(cat "$work/err")"
  grep -qv "^larkspin-kit $1: " "$work/err" && fail "$what: $(cat "$work/err")"
  [ ! -e "$work/refused" ] && [ ! -e "$work/refused.png" ] || fail "$what: left something behind"
}
refuse_skin() {  # what, pattern, picture commands run in a copy of the skin
  local what=$1 pattern=$2
  shift 2
  rm -rf "$work/bad" && cp -r "$work/skin" "$work/bad"
  (cd "$work/bad" && eval "$*")
  expect_refusal "$what" 1 skin "$work/bad" "$work/refused"
  grep -q "$pattern" "$work/err" || fail "$what: $(cat "$work/err")"
}
refuse_skin "upside down" "postcover.png is upside down: " \
  convert postcover.png -flip PNG32:postcover.png
refuse_skin "wrong size" "b_play.png is 58 x 100 pixels; its place in the skin needs 58 x 116 pixels" \
  convert b_play.png -crop 58x100+0+0 +repage PNG32:b_play.png
refuse_skin "no alpha" "b_play.png has no alpha channel" \
  convert b_play.png -background black -alpha remove -alpha off PNG24:b_play.png
refuse_skin "a misspelt name" "coverr.png is named like no picture of the skin" cp postcover.png coverr.png
refuse_skin "a bad setting" "disk.ini line 1: 'wbe' is not a setting" sed -i "'1i wbe = x'" disk.ini
refuse_skin "a band out of range" "coverdata.png has 1 pixel with a band above 8" \
  convert -size 430x248 xc:black -fill "'#A00000'" -draw "'point 4,5'" PNG24:coverdata.png
expect_refusal "not a folder" 1 skin "$work/none" "$work/refused"
# Missing arguments: exit 2 and the command's usage, not a crash.
expect_usage() {  # what, kit arguments...
  local what=$1 status=0
  shift
  "$KIT" "$@" >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 2 ] && grep -q "^usage: larkspin-kit $1 " "$work/err" || fail "$what: exit $status: $(cat "$work/err")"
}
expect_usage "skin without arguments" skin
expect_usage "skin with one argument" skin "$work/skin"

# The disk.
mkdir "$work/music"
cp "$module" "$work/music/stars.s3m"
"$KIT" disk "$work/disk" --music "$work/music" --skin "$work/skin" --player "$PLAYER" --only linux >"$work/disk.out"
for file in night-songs night-songs.m3u night-songs.desktop README.txt music/stars.s3m lib/libopenmpt.so.0; do
  [ -e "$work/disk/$file" ] || fail "the disk has no $file: $(ls -R "$work/disk")"
done
[ -x "$work/disk/night-songs" ] || fail "the disk's player cannot be run"
size=$(stat -c %s "$work/skin.pak")
tail -c $(( size + 32 )) "$work/disk/night-songs" | head -c "$size" | cmp -s - "$work/skin.pak" ||
  fail "the disk's player does not carry the skin"
grep -q "Web page: https://example.org/night" "$work/disk/README.txt" || fail "read-me: $(cat "$work/disk/README.txt")"
expect_refusal "a disk over a folder with files" 1 disk "$work/disk" --music "$work/music" --only linux
expect_refusal "no music" 1 disk "$work/refused" --music "$work/shipped" --only linux
expect_refusal "no Windows player beside the kit" 1 disk "$work/refused" --music "$work/music" --player "$PLAYER"
grep -q "name one with --windows-player, or make a disk for Linux alone with --only linux" "$work/err" ||
  fail "no Windows player: $(cat "$work/err")"
expect_refusal "a Linux player for Windows" 1 disk "$work/refused" --music "$work/music" --only windows \
  --windows-player "$PLAYER"
expect_refusal "a missing player and a bad title" 2 disk "$work/refused" --music "$work/music" --player "$work/none" --only linux \
  --title " "
expect_usage "disk without --music" disk "$work/refused"
status=0
"$KIT" disk "$work/refused" --music "$work/music" --only mac >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--only mac: exit $status"

# A disk for both systems: the Windows player a stand-in with a Windows
# program's headers (PE32+, x86-64, the desktop subsystem). Each player
# carries the skin; the Linux one goes without its symbols.
{ printf 'MZ'; head -c 58 /dev/zero; printf '\x80\x00\x00\x00'; head -c 64 /dev/zero; printf 'PE\x00\x00\x64\x86'
  head -c 18 /dev/zero; printf '\x0b\x02'; head -c 66 /dev/zero; printf '\x02\x00'; head -c 290 /dev/zero; } \
  >"$work/stand-in.exe"
"$KIT" disk "$work/both" --music "$work/music" --skin "$work/skin" --player "$PLAYER" \
  --windows-player "$work/stand-in.exe" >"$work/both.out" || fail "a disk for both systems: $(cat "$work/both.out")"
for player in night-songs night-songs.exe; do
  tail -c $(( size + 32 )) "$work/both/$player" | head -c "$size" | cmp -s - "$work/skin.pak" ||
    fail "$player does not carry the skin"
done
cmp -s <(head -c 512 "$work/both/night-songs.exe") "$work/stand-in.exe" || fail "the Windows player is not the one named"
grep -q "^player: night-songs (Linux, .*symbols and debugging information left out)" "$work/both.out" ||
  fail "the Linux player's line: $(cat "$work/both.out")"
grep -q "^player: night-songs.exe (Windows, " "$work/both.out" || fail "the Windows player's line: $(cat "$work/both.out")"
[ "$(stat -c %s "$work/both/night-songs")" -lt "$(stat -c %s "$PLAYER")" ] || fail "the Linux player was not stripped"
grep -q "^On Windows, double-click 'night-songs.exe'" "$work/both/README.txt" &&
  grep -q "^On Linux, start 'night-songs'" "$work/both/README.txt" || fail "read-me: $(cat "$work/both/README.txt")"
grep -q '^larkspin ' <<<"$("$work/both/night-songs" --version)" || fail "the stripped Linux player does not run"

# The player finds the carried skin before its built-in one: it loads the
# whole skin from it (here it goes on to find no display) ...
status=0
(cd / && env -u DISPLAY "$work/disk/night-songs" 2>"$work/err") || status=$?
[ "$status" = 1 ] && grep -q "window could not be created" "$work/err" || fail "disk player: $status $(cat "$work/err")"
# ... so a carried archive that lacks the cover is the one it reads ...
mkdir "$work/thin" && cp "$work/shipped/font_blk.afn" "$work/shipped/font_blk.tga" "$work/thin/"
"$KIT" pak create "$work/thin.pak" "$work/thin"
cp "$PLAYER" "$work/thin-player"
trailer() {  # offset size: the 32-byte trailer
  local v
  for v in "$1" "$2"; do printf '%016x\n' "$v" | fold -w2 | tac | while read -r b; do printf "\\x$b"; done; done
  printf 'LARKSPIN:SKINPAK'
}
player_size=$(stat -c %s "$work/thin-player") thin_size=$(stat -c %s "$work/thin.pak")
cat "$work/thin.pak" >>"$work/thin-player"
trailer "$player_size" "$thin_size" >>"$work/thin-player"
status=0
env -u DISPLAY "$work/thin-player" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "The skin is damaged: data/cover.tga " "$work/err" || fail "thin skin: $(cat "$work/err")"
# ... and one whose trailer does not hold together is said to be damaged.
cp "$PLAYER" "$work/damaged-player"
trailer 5 "$thin_size" >>"$work/damaged-player"
status=0
env -u DISPLAY "$work/damaged-player" 2>"$work/err" || status=$?
[ "$(head -1 "$work/err")" = "larkspin: the skin this program carries is damaged; the built-in one shows." ] ||
  fail "damaged: $(cat "$work/err")"

# A data map painted as pictures: the bands in their colours, the levels in
# grey, one glow mask.
convert -size 430x248 xc:black -fill '#FF0000' -draw 'rectangle 10,10 59,59' \
  -fill '#00FFFF' -draw 'rectangle 100,10 149,59' "PNG24:$work/bands.png"
convert -size 430x248 gradient:white-black "PNG24:$work/levels.png"
convert -size 430x248 xc:black -fill white -draw 'circle 125,35 125,50' "PNG24:$work/glow.png"
"$KIT" datamap "$work/bands.png" "$work/levels.png" "$work/coverdata.png" --glow0 "$work/glow.png" \
  --preview "$work/preview.webp" --music "$module" --seconds 0.4 >"$work/datamap.out"
[ "$(identify -format '%W %H\n' "$work/preview.webp" | sort -u)" = "430 248" ] &&
  [ "$(identify "$work/preview.webp" | wc -l)" -gt 1 ] || fail "preview: $(identify "$work/preview.webp")"
mkdir "$work/mapped" && cp "$work/coverdata.png" "$work/mapped/"
"$KIT" skin "$work/mapped" "$work/mapped.pak" >/dev/null || fail "the data map is not taken into a skin"
# Band 1 at (20, 20), band 5 with glow channel 0 at (125, 35): red's high
# bits are the band, green 0x08 the glow.
[ "$(convert "$work/coverdata.png" -format '%[pixel:p{20,20}]' info:)" != "srgb(0,0,0)" ] || fail "no band at 20,20"
[ "$(convert "$work/coverdata.png" -depth 8 -format '%[fx:round(255*p{125,35}.r)],%[fx:round(255*p{125,35}.g)]' info:)" = \
  "80,8" ] || fail "band 5 and glow 0 at 125,35: $(convert "$work/coverdata.png" -format '%[pixel:p{125,35}]' info:)"
convert -size 430x248 xc:gray50 "PNG24:$work/grey.png"
expect_refusal "a band colour that is none" 1 datamap "$work/grey.png" "$work/levels.png" "$work/refused.png"
expect_refusal "pictures of two sizes" 1 datamap "$work/bands.png" "$work/glow.png" "$work/refused.png" --glow1 \
  "$work/thin/font_blk.tga"
echo "PASS"
