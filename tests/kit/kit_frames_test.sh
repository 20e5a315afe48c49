#!/usr/bin/env bash
# larkspin-kit frames and preview end to end: the number, size and alpha of
# the pictures, --from, --scene and --skin, earlier output replaced, and
# every refusal: one line on stderr, exit 1, nothing left behind.
set -euo pipefail
: "${KIT:?set KIT to the larkspin-kit binary}"
: "${DATA_PAK:?set DATA_PAK to the data.pak the kit embeds}"
module=/usr/share/games/gl-117/music/stars.s3m
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
count() { find "$1" -mindepth 1 -maxdepth 1 | wc -l; }

# 0.5 s: 50 frames of the whole window, with alpha, and nothing else.
"$KIT" frames "$module" "$work/out" 0.5
[ "$(count "$work/out")" = 50 ] || fail "0.5 s gave $(count "$work/out") entries: $(ls -a "$work/out")"
[ -f "$work/out/frame-00000.png" ] && [ -f "$work/out/frame-00049.png" ] || fail "frame names"
[ "$(identify -format '%w %h %[channels]' "$work/out/frame-00049.png")" = "430 248 srgba" ] ||
  fail "frame: $(identify "$work/out/frame-00049.png")"
# The corners of the round cover are see-through.
[ "$(convert "$work/out/frame-00049.png" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || fail "corner not transparent"

# The same run again is the same, byte for byte; a shorter run into the same
# folder replaces the earlier frames.
"$KIT" frames "$module" "$work/again" 0.5
for i in 00000 00025 00049; do cmp -s "$work/out/frame-$i.png" "$work/again/frame-$i.png" || fail "run $i differs"; done
"$KIT" frames "$module" "$work/again" 0.1
[ "$(count "$work/again")" = 10 ] || fail "earlier frames left: $(count "$work/again") entries"

# --from draws the frames before it without writing them.
"$KIT" frames "$module" "$work/later" 0.1 --from 0.4
for i in 0 5 9; do
  cmp -s "$work/later/frame-0000$i.png" "$work/out/frame-0004$i.png" || fail "--from frame $i"
done

# --skin with the archive the kit embeds draws the same frames.
"$KIT" frames --skin "$DATA_PAK" "$module" "$work/skin" 0.1
cmp -s "$work/skin/frame-00009.png" "$work/out/frame-00009.png" || fail "--skin data.pak differs"

# The closing scene is another picture of the same size.
"$KIT" frames "$module" "$work/closing" 0.1 --scene closing
[ "$(identify -format '%w %h' "$work/closing/frame-00009.png")" = "430 248" ] || fail "closing size"
cmp -s "$work/closing/frame-00009.png" "$work/out/frame-00009.png" && fail "closing shows the cover"

# preview: 1 s at 50 frames a second, 430 x 248 with alpha, in one WebP file.
"$KIT" preview "$module" "$work/preview.webp" 1
[ "$(identify "$work/preview.webp" | wc -l)" = 50 ] || fail "preview frames: $(identify "$work/preview.webp" | wc -l)"
[ "$(identify -format '%W %H %[channels]\n' "$work/preview.webp" | sort -u)" = "430 248 srgba" ] ||
  fail "preview: $(identify -format '%W %H %[channels]\n' "$work/preview.webp" | sort -u)"

# Refusals. Each: exit 1, exactly one line on stderr, nothing written.
expect_refusal() {  # what, args...
  local what=$1
  shift
  local status=0
  "$KIT" "$@" 2> "$work/err" > /dev/null || status=$?
  [ "$status" = 1 ] || fail "$what: exit $status"
  [ "$(wc -l < "$work/err")" = 1 ] || fail "$what: stderr: $(cat "$work/err")"
  grep -q "^larkspin-kit $1: " "$work/err" || fail "$what: $(cat "$work/err")"
}
mkdir -p "$work/refused"
printf 'not music' > "$work/refused/notes.txt"
printf 'PAK?' > "$work/refused/bad.pak"
mkdir -p "$work/refused/thin" && printf 'x' > "$work/refused/thin/cover.tga"
"$KIT" pak create "$work/refused/thin.pak" "$work/refused/thin"
before=$(ls -a "$work/refused")

expect_refusal "text file" frames "$work/refused/notes.txt" "$work/refused/o1"
expect_refusal "missing file" frames "$work/refused/none.xm" "$work/refused/o2"
expect_refusal "OUTDIR under a file" frames "$module" "$work/refused/notes.txt/o3" 0.1
expect_refusal "OUTDIR in a missing folder" frames "$module" "$work/refused/no/o4" 0.1
for seconds in 0 -1 600.5 abc; do
  expect_refusal "SECONDS $seconds" frames "$module" "$work/refused/o5" "$seconds"
  expect_refusal "preview SECONDS $seconds" preview "$module" "$work/refused/p5.webp" "$seconds"
done
expect_refusal "--from beyond ten minutes" frames "$module" "$work/refused/o6" 1 --from 601
expect_refusal "unknown scene" frames "$module" "$work/refused/o7" 1 --scene logo
expect_refusal "--skin not an archive" frames --skin "$work/refused/bad.pak" "$module" "$work/refused/o8" 0.1
expect_refusal "--skin without the skin" preview --skin "$work/refused/thin.pak" "$module" "$work/refused/p8.webp"
expect_refusal "--skin missing" preview --skin "$work/refused/none.pak" "$module" "$work/refused/p9.webp"
expect_refusal "preview into a missing folder" preview "$module" "$work/refused/no/p.webp" 0.1
expect_refusal "preview onto a folder" preview "$module" "$work/refused" 0.1
[ "$(ls -a "$work/refused")" = "$before" ] || fail "refusals left: $(ls -a "$work/refused")"

# Usage errors exit 2.
status=0
"$KIT" frames "$module" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "missing OUTDIR: exit $status"
echo "kit frames and preview: ok"
