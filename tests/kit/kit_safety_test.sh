#!/usr/bin/env bash
# larkspin-kit keeps a disk maker's files safe, end to end, tried as a
# careless or hostile maker would: no input is overwritten and nothing is
# written through a link, a disk carries nothing from outside its music
# folder, outputs are staged under fresh names and an interrupt or a later
# run removes what a stopped run left, picture bombs and big files are
# refused within a small address space, and text from files reaches the
# terminal escaped. Each case: the exit status, the message, and the files
# left (none but the intended output). A line per case goes to stdout.
set -euo pipefail
: "${KIT:?set KIT to the larkspin-kit binary}"
: "${PLAYER:?set PLAYER to the larkspin binary}"
module=/usr/share/games/gl-117/music/stars.s3m
work=$(mktemp -d)
sleepers=()
cleanup() {
  local pid
  for pid in "${sleepers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in sox python3 flock; do command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }; done
[ -f "$module" ] || { echo "SKIP: no module at $module"; exit 77; }
set -m  # background commands get SIGINT like foreground ones
# The bombs and big files run in an address space of 256 MB: the kit needs
# some 30 MB; the old readers needed gigabytes. A sanitizer reserves
# terabytes of address space, so there the cap is left off.
# (ldd's whole answer is read first: a grep -q that stops at the first line
# would end ldd with SIGPIPE, and pipefail would take that as no match.)
cap=262144
case "$(ldd "$KIT")" in *libasan*) cap=unlimited ;; esac

# Hidden staging left anywhere below $work.
leftovers() { find "$work" -name '.*.partial-*' -print; }
# Runs the kit; checks the exit status and that the pattern is in what it
# printed; prints the case's line.
expect() {  # what, status, pattern, kit arguments...
  local what=$1 want=$2 pattern=$3 status=0
  shift 3
  "$KIT" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$what: exit $status (wanted $want): $(cat "$work/err")"
  [ -z "$pattern" ] || grep -qF -- "$pattern" "$work/err" "$work/out" ||
    fail "$what: no '$pattern' in: $(cat "$work/err" "$work/out")"
  [ -z "$(leftovers)" ] || fail "$what: left $(leftovers)"
  printf '%s | exit %s | %s\n' "$what" "$status" "$(grep -hF -- "$pattern" "$work/err" "$work/out" | head -1)"
}
# The same under the address-space cap.
expect_capped() {
  local what=$1 want=$2 pattern=$3 status=0
  shift 3
  (ulimit -v "$cap" && exec "$KIT" "$@") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$what: exit $status (wanted $want) within $cap KB: $(cat "$work/err")"
  [ -z "$pattern" ] || grep -qF -- "$pattern" "$work/err" "$work/out" ||
    fail "$what: no '$pattern' in: $(cat "$work/err" "$work/out")"
  [ -z "$(leftovers)" ] || fail "$what: left $(leftovers)"
  printf '%s | exit %s within %s KB | %s\n' "$what" "$status" "$cap" "$(grep -hF -- "$pattern" "$work/err" "$work/out" | head -1)"
}
same() { cmp -s "$1" "$2" || fail "$3: $1 changed"; }

mkdir "$work/files"
cd "$work/files"
"$KIT" render "$module" song.wav 2
cp song.wav song.copy
printf 'another file' >other.txt
cp other.txt other.copy

# 1. render never replaces its input nor writes through a link.
ln song.wav second-name.wav
ln -s other.txt link.wav
expect "render FILE FILE" 1 "song.wav: the same file as the input song.wav" render song.wav song.wav 1
expect "render FILE onto a second name of it" 1 "the same file as the input" render song.wav second-name.wav 1
expect "render onto a symbolic link" 1 "link.wav: a symbolic link; nothing is written through a link" \
  render song.wav link.wav 1
same song.wav song.copy "render"
same other.txt other.copy "render through a link"
[ -L link.wav ] || fail "the link was replaced"

# 8. datamap never replaces its inputs, nor writes both outputs to one file.
python3 - <<'PY'
import struct, zlib
def png(path, width, height, rgb):
    raw = b''.join(b'\0' + bytes(rgb) * width for _ in range(height))
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                           + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
png('bands.png', 430, 248, (255, 0, 0))
png('levels.png', 430, 248, (128, 128, 128))
PY
cp bands.png bands.copy
ln levels.png levels-again.png
expect "datamap BANDS THRESHOLDS BANDS" 1 "bands.png: the same file as the input bands.png" \
  datamap bands.png levels.png bands.png
expect "datamap onto a second name of an input" 1 "the same file as the input levels.png" \
  datamap bands.png levels.png levels-again.png
expect "datamap --preview OUT" 1 "map.png and ./map.png are the same file" \
  datamap bands.png levels.png map.png --preview ./map.png --music "$module" --seconds 0.1
same bands.png bands.copy "datamap"
[ ! -e map.png ] || fail "datamap wrote map.png"

# 3. pak create stages under a fresh name: nothing of the old fixed name
# is written through, consumed or left; OUT a folder leaves nothing.
mkdir -p pakdir
printf 'packed' >pakdir/a.txt
ln -s other.txt out.pak.partial
printf 'the maker s own file' >mine.pak.partial
cp mine.pak.partial mine.copy
expect "pak create beside a link of the old staging name" 0 "" pak create out.pak pakdir
same other.txt other.copy "pak create through out.pak.partial"
[ -L out.pak.partial ] && [ -f out.pak ] && [ ! -L out.pak ] || fail "pak create: $(ls -la)"
expect "pak create beside a file of the old staging name" 0 "" pak create mine.pak pakdir
same mine.pak.partial mine.copy "pak create over mine.pak.partial"
mkdir folder.pak
expect "pak create OUT a folder" 1 "folder.pak: a folder" pak create folder.pak pakdir
[ -z "$(ls -A folder.pak)" ] || fail "pak create into a folder left $(ls -A folder.pak)"
expect "pak create OUT inside DIR, the same file as one it packs" 1 "the same file as the input" \
  pak create pakdir/a.txt pakdir

# 6. A later run removes a stopped run's staging of its own name; a live
# run's (held locked) and others' stay.
mkdir -p .out.pak.partial-0123456789abcdef .out.pak.partial-fedcba9876543210 .other.pak.partial-0123456789abcdef
printf x >.out.pak.partial-0123456789abcdef/out.pak
flock --nonblock .out.pak.partial-fedcba9876543210 sleep 60 &
sleepers+=($!)
sleep 0.2
"$KIT" pak create out.pak pakdir
[ ! -e .out.pak.partial-0123456789abcdef ] || fail "the stale staging stayed"
[ -d .out.pak.partial-fedcba9876543210 ] && [ -d .other.pak.partial-0123456789abcdef ] || fail "a live staging went"
kill "${sleepers[@]}" 2>/dev/null || true
wait 2>/dev/null || true
sleepers=()  # gone: their numbers may belong to other processes by the exit
rm -rf .out.pak.partial-fedcba9876543210 .other.pak.partial-0123456789abcdef
echo "stale staging of a stopped run | removed by the next run | live and other names kept"

# 6. Interrupted: each command removes its staging and ends by the signal
# (128 + N), leaving an earlier output as it was.
sox -n -r 8000 -c 1 -b 16 long.wav synth 120 sine 440
mkdir -p music-long && cp long.wav music-long/ && cp "$module" music-long/
printf 'earlier output' >earlier
for out in int.wav int.webp int.pak; do cp earlier "$out"; done
truncate -s 300M pakdir-big.bin
mkdir -p pakbig && mv pakdir-big.bin pakbig/big.bin
interrupt() {  # what, signal, staging to wait for (a glob below $work/files), kit arguments...
  local what=$1 signal=$2 glob=$3 status=0 tries=0
  shift 3
  "$KIT" "$@" >/dev/null 2>"$work/err" &
  local pid=$!
  until compgen -G "$glob" >/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 2000 ] && kill -0 "$pid" 2>/dev/null || fail "$what: no staging seen"
    sleep 0.01
  done
  kill "-$signal" "$pid" || fail "$what: ended before the signal"
  wait "$pid" || status=$?
  local want=$((128 + $(kill -l "$signal")))
  [ "$status" = "$want" ] || fail "$what: exit $status, wanted $want: $(cat "$work/err")"
  [ -z "$(leftovers)" ] || fail "$what: left $(leftovers)"
  printf '%s | SIG%s | exit %s | nothing left\n' "$what" "$signal" "$status"
}
interrupt "render interrupted" INT ".int.wav.partial-*" render long.wav int.wav
interrupt "render terminated" TERM ".int.wav.partial-*" render long.wav int.wav
interrupt "frames interrupted" INT "frames-out/.frames.partial-*" frames "$module" frames-out 60
[ ! -e frames-out ] || fail "frames left the folder it made"
interrupt "preview terminated" TERM ".int.webp.partial-*" preview "$module" int.webp 20
interrupt "disk interrupted" INT ".int-disk.partial-*" disk int-disk --music music-long --player "$PLAYER" --only linux
[ ! -e int-disk ] || fail "the disk appeared"
interrupt "pak create terminated" TERM ".int.pak.partial-*/int.pak" pak create int.pak pakbig
for out in int.wav int.webp int.pak; do same "$out" earlier "an interrupted run"; done

# 5. pak create checks sizes first and copies in pieces; pak extract too.
truncate -s 2100M pakbig/huge.bin
expect_capped "pak create, 2.1 GB sparse file" 1 "the archive would exceed 2 GiB" pak create big.pak pakbig
rm pakbig/huge.bin
expect_capped "pak create, 300 MB file" 0 "" pak create big.pak pakbig
[ "$(stat -c %s big.pak)" -gt 314572800 ] || fail "big.pak: $(stat -c %s big.pak)"
expect_capped "pak extract, 300 MB entry" 0 "" pak extract big.pak bigback
cmp -s bigback/big.bin pakbig/big.bin || fail "the big entry differs"
rm -rf big.pak bigback pakbig

# 4. Pictures: the size from the header before decoding.
python3 - <<'PY'
import struct, zlib
def rle_tga(path, side, packets):
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, side, side, 32, 0x28)
    open(path, 'wb').write(header + bytes([0xFF, 1, 2, 3, 0xFF]) * packets)
rle_tga('bomb.tga', 8192, 8192 * 8192 // 128)
rle_tga('short.tga', 8192, 20)          # 118 bytes
def png(path, side):
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    packer = zlib.compressobj(9)
    row = b'\0' + b'\0' * (4 * side)
    data = b''.join(packer.compress(row) for _ in range(side)) + packer.flush()
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0))
                           + chunk(b'IDAT', data) + chunk(b'IEND', b''))
png('bomb.png', 8000)
PY
[ "$(stat -c %s short.tga)" = 118 ] || fail "short.tga"
mkdir -p bombs
for name in font_blk cover coverover coverdata prelogo postcover postcoverover postcoverdata b_play b_pause b_stop \
  b_next b_prev b_slider b_volume b_min b_max b_close b_link slider volume credits; do
  ln bomb.tga "bombs/$name.tga"
done
mkdir -p pngbombs
for name in cover prelogo postcover b_play b_link; do ln bomb.png "pngbombs/$name.png"; done
mkdir -p music && cp "$module" music/
expect_capped "skin, 22 TGAs claiming 8192 x 8192" 1 "cover.tga is 8192 x 8192 pixels; its place in the skin needs 430 x 248" \
  skin bombs bombs.pak
expect_capped "skin, 5 PNGs of 8000 x 8000" 1 "cover.png is 8000 x 8000 pixels; its place in the skin needs 430 x 248" \
  skin pngbombs bombs.pak
expect_capped "disk --skin, 22 TGAs claiming 8192 x 8192" 1 "b_play.tga is 8192 x 8192 pixels" \
  disk bombdisk --music music --skin bombs --player "$PLAYER" --only linux
expect_capped "datamap, a 118-byte TGA claiming 8192 x 8192" 1 "short.tga is 8192 x 8192 pixels; it must be 430 x 248" \
  datamap short.tga levels.png map.png
expect_capped "datamap, a PNG of 8000 x 8000" 1 "bomb.png is 8000 x 8000 pixels; it must be 430 x 248" \
  datamap bands.png bomb.png map.png
[ ! -e bombs.pak ] && [ ! -e bombdisk ] && [ ! -e map.png ] || fail "a refused picture left output"

# 2 and 10. A disk carries only the music folder's own regular files and
# names each one left out; the player's own list is not changed.
mkdir -p private/album maker/sub
printf 'PRIVATE-BYTES' >private/secret.mp3
printf 'PRIVATE-BYTES' >private/album/leaked.xm
cp "$module" maker/stars.s3m
cp "$module" maker/sub/again.s3m
ln -s "$work/files/private/secret.mp3" maker/song.mp3
ln -s "$work/files/private/album" maker/album
mkfifo maker/pipe.mod
: >maker/silent.ogg
expect "disk from a folder with outside links, a FIFO and an empty track" 0 "tracks: 2" \
  disk disk1 --music maker --player "$PLAYER" --only linux
for line in "left out: song.mp3 (a symbolic link that leads outside the music folder" \
  "left out: pipe.mod (a named pipe (FIFO), not a music file)" \
  "left out: silent.ogg (empty (0 bytes), so it would not play)" \
  "left out: album/leaked.xm (a symbolic link that leads outside the music folder"; do
  grep -qF "$line" "$work/out" || fail "disk: no '$line' in $(cat "$work/out")"
done
! grep -rq PRIVATE-BYTES disk1 || fail "the disk carries a private file"
[ "$(cd disk1/music && find . | sort | xargs)" = ". ./stars.s3m ./sub ./sub/again.s3m" ] ||
  fail "disk1/music: $(cd disk1/music && find . | sort | xargs)"
grep -qx "song.mp3" <<<"$("$KIT" tracks maker | cut -f1)" || fail "the player's own list lost song.mp3"

mkdir -p listed
cp "$module" listed/stars.s3m
printf '#EXTM3U\n%s\n../private/secret.mp3\n../../../../../../../..%s\nstars.s3m\n' \
  "$work/files/private/secret.mp3" "$work/files/private/album/leaked.xm" >listed/list.m3u
expect "disk from a playlist whose entries leave the folder" 0 "tracks: 1" disk disk2 --music listed --player "$PLAYER" --only linux
[ "$(grep -c "left out: .* (outside the music folder: a disk carries only what lies inside it)" "$work/out")" = 3 ] ||
  fail "disk2: $(cat "$work/out")"
! grep -rq PRIVATE-BYTES disk2 || fail "the disk carries a private file"

mkdir -p linked
printf 'PRIVATE-BYTES' >linked/inside.txt
ln -s "$work/files/private/secret.mp3" linked/outside.txt
expect "pak create with a link that leads outside" 0 "linked/outside.txt: a symbolic link that leads outside the folder, left out" \
  pak create linked.pak linked
[ "$("$KIT" pak list linked.pak | cut -f1 | xargs)" = "inside.txt" ] || fail "linked.pak: $("$KIT" pak list linked.pak)"

# 7. A title that is the name of one of the disk's folders.
for title in Music Lib; do
  name=$(printf '%s' "$title" | tr 'A-Z' 'a-z')-player
  expect "disk --title $title" 0 "player: $name" disk "disk-$title" --music music --title "$title" --player "$PLAYER" --only linux
  [ -x "disk-$title/$name" ] && [ -f "disk-$title/music/stars.s3m" ] && [ -d "disk-$title/lib" ] ||
    fail "disk --title $title: $(ls "disk-$title")"
done

# 9. preview's maximum is one minute.
expect "preview of 61 seconds" 1 "SECONDS 61: a number of seconds above 0 and at most 60" preview "$module" p.webp 61
expect "datamap --seconds 61" 1 "--seconds 61: a number of seconds above 0 and at most 60" \
  datamap bands.png levels.png map.png --preview p.webp --music "$module" --seconds 61

# 10. An entry count that cannot be the archive's; an extraction that
# fails leaves the folder as it was.
python3 - <<'PY'
import struct
open('count.pak', 'wb').write(struct.pack('<IIiiI', 0x6E71, 0x097DD4D3, 1, 3, 0xFFFFFFFF))
def pak(entries):
    at = 20 + sum(16 + len(n) for n, _ in entries)
    records, data = b'', b''
    for name, body in entries:
        records += struct.pack('<i', len(name)) + name + struct.pack('<iii', at + len(data), len(body), len(body))
        data += body
    return struct.pack('<IIiii', 0x6E71, 0x097DD4D3, 1, 3, len(entries)) + records + data
open('clash.pak', 'wb').write(pak([(b'first.txt', b'1'), (b'a', b'a file'), (b'a/b', b'cannot be')]))
PY
expect "pak list, entry count 0xFFFFFFFF" 1 "an entry count of 4294967295: entry count exceeds what the archive can hold" \
  pak list count.pak
mkdir -p clash && printf 'keep' >clash/keep.txt
expect "pak extract failing at its last entry" 1 "clash/a: Not a directory" pak extract clash.pak clash
[ "$(ls -A clash)" = "keep.txt" ] || fail "the failed extraction left $(ls -A clash)"
expect "pak extract into a new folder, failing" 1 "Not a directory" pak extract clash.pak clash-new
[ ! -e clash-new ] || fail "the failed extraction left clash-new"

# 10. Text from files is escaped on the terminal, one line a track.
esc=$'\e'
mkdir -p odd
cp "$module" "odd/two"$'\n'"lines.s3m"
cp "$module" odd/plain.s3m
"$KIT" tracks odd >tracks.out
[ "$(wc -l <tracks.out)" = 2 ] && grep -qF 'two\x0alines.s3m' tracks.out || fail "tracks: $(cat -A tracks.out)"
expect "disk with a line break in a file name" 0 "tracks: 2" disk disk3 --music odd --player "$PLAYER" --only linux
[ "$(grep -c '^  [0-9]\. ' disk3/README.txt)" = 2 ] && grep -qx '  2\. two lines' disk3/README.txt ||
  fail "README: $(cat -A disk3/README.txt)"
mkdir -p titled
cp "$module" titled/a.s3m
printf '#EXTM3U\n#EXTINF:1,red%s[31m title\na.s3m\n' "$esc" >titled/list.m3u
"$KIT" tracks titled >tracks.out
grep -qF 'a.s3m	red\x1b[31m title' tracks.out && ! grep -q "$esc" tracks.out || fail "tracks: $(cat -A tracks.out)"
mkdir -p inis
printf 'ti%s]0;owned\atle = x\n' "$esc" >inis/disk.ini
expect "skin with control bytes in disk.ini" 1 "disk.ini line 1: 'ti\x1b]0;owned\x07tle = x' is not" skin inis inis.pak
! grep -q "$esc" "$work/err" || fail "a raw escape reached the terminal"
mkdir -p pngs
python3 -c '
import struct, zlib
ihdr = b"IHDR" + struct.pack(">IIBBBBB", 0, 248, 8, 6, 0, 0, 0)
open("pngs/cover.png", "wb").write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr + struct.pack(">I", zlib.crc32(ihdr)))'

expect "skin with a damaged PNG" 1 "cover.png: a damaged PNG picture: Invalid IHDR data" skin pngs pngs.pak
echo "kit safety: all checks passed"
