#!/usr/bin/env bash
# End to end: a disk made by larkspin-kit plays on a machine that has none
# of the project's libraries. The machine is a minimal Debian root (12 unless asked)
# (debootstrap minbase plus libx11-6, libxext6, libasound2 and
# libasound2-plugins, and the ALSA setting a desktop's PulseAudio brings),
# built once and kept outside the work tree, entered with chroot in a
# private mount namespace into which the X and sound sockets are bound.
#
# The disk is made the way a disk maker makes it, with the built kit and
# player only: pictures as PNG files (a recoloured cover, closing scene and
# logo), a disk.ini with a title, a web address, ticker colours and credits
# text, and a music folder whose M3U list sets the order. First the cover is
# saved upside down on purpose, and the kit must refuse it, naming it.
#
# In the root the disk is started through its launcher's Exec line from
# another folder; the test sees the maker's cover on the screen (static
# pixels compared with the maker's picture, and not the shipped one), hears
# the tracks in the playlist's order, finds the title on the window and in
# the tray's tip, and sees the link button open the disk's web address.
#
# A developer's player reaches the disk with the libraries it needs beyond
# a desktop's base in lib/; the portable build's player (glibc 2.31, its
# own libraries linked in) needs none, and must find all it loads in the
# root.
#
# usage: disk_root_e2e.sh KIT PLAYER DATA_PAK OUTDIR
#   LARKSPIN_DISK_SUITE     the Debian release of the root: bookworm
#                           (default), bullseye (glibc 2.31) or trixie
#   LARKSPIN_DISK_ROOT      where the root is kept (default
#                           /var/cache/larkspin/disk-root-SUITE)
#   LARKSPIN_DEBIAN_MIRROR  the Debian mirror (default: the machine's own
#                           apt source, else http://deb.debian.org/debian)
# Exit 0 pass, 1 fail (debootstrap failing too: without the root nothing is
# shown), 77 skipped (not root, or a tool missing). Screenshots and logs
# stay in OUTDIR.
set -u
kit=$(realpath -m "$1") player=$(realpath -m "$2") pak=$(realpath -m "$3") out=$(realpath -m "$4")
mkdir -p "$out"
rm -rf "${out:?}"/*

# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# Building the root from nothing takes 1.5 to 8 minutes, by the mirror.
e2e_guard 1500
[ -x "$kit" ] && [ -x "$player" ] || fail "no kit at $kit or no player at $player"

[ "$(id -u)" = 0 ] || skip "chroot and bind mounts need root"
for tool in debootstrap unshare chroot mount flock Xvfb xdotool xwininfo xprop import convert od awk \
  pulseaudio pactl parec sox trayer; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
e2e_scratch

title="Night Songs" web="https://example.org/night-songs" name=night-songs
suite=${LARKSPIN_DISK_SUITE:-bookworm}
root=${LARKSPIN_DISK_ROOT:-/var/cache/larkspin/disk-root-$suite}
root_packages=libx11-6,libxext6,libasound2,libasound2-plugins
[ "$suite" = trixie ] && root_packages=libx11-6,libxext6,libasound2t64,libasound2-plugins
# The root is built again when this changes.
root_key="$suite minbase $root_packages asound.conf-pulse 1"

# --- The listener's machine: a minimal Debian root ------------------------------------
debian_mirror() {
  [ -n "${LARKSPIN_DEBIAN_MIRROR:-}" ] && { echo "$LARKSPIN_DEBIAN_MIRROR"; return; }
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:.*debian\/?$/) { print $i; exit } }')
  [ -z "$uri" ] && uri=$(awk '$1 == "deb" && $2 ~ /debian\/?$/ && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list 2>/dev/null)
  echo "${uri:-http://deb.debian.org/debian}"
}

# Built under another name and renamed when whole, so an interrupted build
# is never taken for a root; one run at a time builds it.
ensure_root() {
  mkdir -p "$(dirname "$root")"
  exec 8>"$root.lock"
  flock -w 1200 8 || fail "another run has held $root.lock for 20 minutes"
  if [ "$(cat "$root/.larkspin-root" 2>/dev/null)" = "$root_key" ]; then
    note "the root from the cache: $root"
    return
  fi
  local building=$root.building started mirror
  mirror=$(debian_mirror)
  rm -rf "${building:?}"
  started=$(date +%s)
  note "building the root with debootstrap from $mirror (about 1.5 minutes, more on a slow mirror)"
  debootstrap --variant=minbase --include="$root_packages" "$suite" "$building" "$mirror" \
    >"$out/debootstrap.log" 2>&1 ||
    fail "debootstrap could not build a Debian $suite root from $mirror: $(grep -E '^[EW]:' "$out/debootstrap.log" | tail -1)"
  # What a desktop's PulseAudio (or PipeWire) adds to ALSA: the default
  # device is the sound server.
  printf 'pcm.!default pulse\nctl.!default pulse\n' >"$building/etc/asound.conf"
  echo "$root_key" >"$building/.larkspin-root"
  rm -rf "${root:?}"
  mv "$building" "$root"
  note "the root built in $(( $(date +%s) - started )) s: $root ($(du -sh "$root" | cut -f1))"
}
ensure_root
for library in libopenmpt.so.0 libXrandr.so.2; do
  [ -z "$(find "$root/usr/lib" "$root/lib" -name "$library" 2>/dev/null)" ] ||
    fail "the root holds $library: it is not a machine without the player's libraries"
done

# in_root [--bind HOST TARGET]... -- COMMAND...: runs COMMAND (with `exec`, so
# it keeps this process's id) chrooted into the root, in a mount namespace
# of its own: /proc, /dev and the given folders are bound in there and
# vanish with the process; the cached root itself is never changed.
cat >"$scratch/enter-root.sh" <<'EOF'
root=$1; shift
mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" || exit 111
while [ "$1" = --bind ]; do
  mkdir -p "$root$3" && mount --bind "$2" "$root$3" || exit 111
  shift 3
done
shift
exec chroot "$root" /usr/bin/env -i PATH=/opt/probe:/usr/bin:/bin HOME=/tmp "$@"
EOF
in_root() { unshare -m --propagation private bash "$scratch/enter-root.sh" "$root" "$@"; }

# --- The disk maker's pictures and music ----------------------------------------------
"$kit" pak extract "$pak" "$scratch/shipped" >"$out/kit.log" 2>&1 || fail "larkspin-kit could not extract $pak"
maker=$scratch/maker
mkdir "$maker"
for picture in cover coverover prelogo postcover postcoverover; do
  # ImageMagick keeps a TGA's bottom-up rows as they are unless told to
  # orient them: -auto-orient.
  convert "$scratch/shipped/$picture.tga" -auto-orient -modulate 100,130,160 "PNG32:$maker/$picture.png" ||
    fail "ImageMagick could not make $picture.png"
done
cat >"$maker/disk.ini" <<EOF
# The disk's own title, web page and ticker colours.
title = $title
web = $web
ticker = #b0ffd8
ticker-outline = #0a1a2a
[credits]
NIGHT SONGS

Music from the gl-117 game, and a tone.
The skin: the shipped one, recoloured.
EOF
music=$scratch/music
module=/usr/share/games/gl-117/music/electro.s3m
[ -f "$module" ] || skip "no tracker module at $module (package gl-117-data)"
mkdir "$music"
cp "$module" "$music/electro.s3m"
sox -n -r 44100 -c 2 "$music/dawn.ogg" synth 120 sine 440 vol 0.5 2>"$out/sox.log" ||
  skip "sox cannot write Ogg Vorbis (package libsox-fmt-all)"
# The playlist puts the module first, against the folder's name order
# (dawn.ogg sorts first): a player that went by the names would play the
# tone first.
printf '#EXTM3U\n#EXTINF:60,Electro\nelectro.s3m\n#EXTINF:120,Dawn\ndawn.ogg\n' >"$music/night.m3u"

# --- One picture upside down: refused, nothing made ------------------------------------
cp -r "$maker" "$scratch/turned"
convert "$maker/cover.png" -flip "PNG32:$scratch/turned/cover.png"
status=0
"$kit" disk "$scratch/refused" --music "$music" --skin "$scratch/turned" --only linux >"$out/refused.out" 2>"$out/refused.log" ||
  status=$?
[ "$status" = 1 ] || fail "the kit took an upside-down cover (status $status)"
grep -q "^larkspin-kit disk: cover.png is upside down: .*Flip it vertically and save it again$" "$out/refused.log" ||
  fail "the kit did not name the upside-down cover: $(cat "$out/refused.log")"
[ "$(wc -l <"$out/refused.log")" = 1 ] || fail "more than the cover refused: $(cat "$out/refused.log")"
[ ! -e "$scratch/refused" ] || fail "a refused disk left a folder behind"
note "refused: $(cat "$out/refused.log")"

# --- The disk --------------------------------------------------------------------------
disk=$scratch/disk
"$kit" disk "$disk" --music "$music" --skin "$maker" --player "$player" --only linux >"$out/disk.out" 2>"$out/disk.log" ||
  fail "larkspin-kit disk failed: $(cat "$out/disk.log")"
sed 's/^/   /' "$out/disk.out"
# A developer's player comes with lib/; the portable one needs none.
portable=0
[ -d "$disk/lib" ] || portable=1
files=("$name" "$name.m3u" "$name.desktop" README.txt music/electro.s3m music/dawn.ogg)
[ "$portable" = 1 ] || files+=(lib/libopenmpt.so.0 lib/libsndfile.so.1)
for file in "${files[@]}"; do
  [ -e "$disk/$file" ] || fail "the disk has no $file"
done
if [ "$portable" = 1 ]; then
  newest=$(objdump -T "$disk/$name" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
  [ "$(printf '%s\n2.31\n' "$newest" | sort -V | tail -1)" = 2.31 ] ||
    fail "the disk's portable player asks for glibc $newest, more than 2.31"
  note "the disk: $(du -sb "$disk" | cut -f1) bytes, no lib/; its player asks for glibc $newest at most"
else
  for base in libc.so.6 libstdc++.so.6 libX11.so.6 libXext.so.6 libasound.so.2; do
    [ ! -e "$disk/lib/$base" ] || fail "the disk carries $base, which every desktop has"
  done
  note "the disk: $(du -sb "$disk" | cut -f1) bytes, of which lib/ $(du -sb "$disk/lib" | cut -f1)" \
    "($(find "$disk/lib" -type f | wc -l) libraries)"
fi
# The player carries exactly the skin the kit packs from the same folder.
"$kit" skin "$maker" "$scratch/skin.pak" >"$out/skin.out" 2>&1 || fail "larkspin-kit skin failed: $(cat "$out/skin.out")"
skin_size=$(stat -c %s "$scratch/skin.pak")
tail -c $(( skin_size + 32 )) "$disk/$name" | head -c "$skin_size" | cmp -s - "$scratch/skin.pak" ||
  fail "the disk's player does not carry the skin"
"$kit" pak extract "$scratch/skin.pak" "$scratch/skin" >>"$out/kit.log" 2>&1 || fail "the skin cannot be extracted"

# --- The root lacks the libraries; the disk brings them, or needs none -----------------
if [ "$portable" = 0 ]; then
  cp "$player" "$scratch/plain-player"
  status=0
  in_root --bind "$scratch" /mnt/scratch -- /mnt/scratch/plain-player --version >"$out/plain.log" 2>&1 || status=$?
  [ "$status" = 127 ] && grep -q "error while loading shared libraries: .*: cannot open shared object file" "$out/plain.log" ||
    fail "the player without its libraries did not fail to load in the root (status $status): $(cat "$out/plain.log")"
  note "in the root the bare player cannot start: $(head -1 "$out/plain.log")"
fi
in_root --bind "$disk" /mnt/disk -- /lib64/ld-linux-x86-64.so.2 --list "/mnt/disk/$name" >"$out/root-ldd.log" 2>&1 ||
  fail "the loader in the root cannot list the disk's player: $(cat "$out/root-ldd.log")"
grep -q "not found" "$out/root-ldd.log" && fail "a library is missing in the root: $(grep 'not found' "$out/root-ldd.log")"
if [ "$portable" = 1 ]; then
  grep -q "/mnt/disk" "$out/root-ldd.log" && fail "the portable player loads from the disk: $(grep /mnt/disk "$out/root-ldd.log")"
  note "in the root the portable player loads only the root's own: $(awk '/=>/ { printf "%s ", $1 }' "$out/root-ldd.log")"
else
  for library in "$disk"/lib/*; do
    grep -q "$(basename "$library") => /mnt/disk/lib/$(basename "$library") " "$out/root-ldd.log" ||
      fail "$(basename "$library") is not loaded from the disk's lib/ (see $out/root-ldd.log)"
  done
  note "in the root all $(find "$disk/lib" -type f | wc -l) libraries of the disk load from its lib/"
fi

# --- Playing in the root ---------------------------------------------------------------
start_display
start_sound auth-anonymous=1
start_tray
probe=$scratch/probe
mkdir -m 777 "$probe"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>/opt/probe/opened\n' >"$probe/xdg-open"
chmod 755 "$probe/xdg-open"
printf 'autospawn = no\nenable-shm = no\n' >"$probe/client.conf"
# The launcher's Exec line as a desktop runs it: its escapes undone, %k the
# launcher's own path; its quoting is that of the shell.
exec_line=$(sed -n 's/^Exec=//p' "$disk/$name.desktop" | sed 's/\\\\/\\/g; s|%k|"/mnt/disk/'"$name"'.desktop"|')
note "the launcher runs: $exec_line"
window_name="^$title\$"
start_player "$scratch" unshare -m --propagation private bash "$scratch/enter-root.sh" "$root" \
  --bind /tmp/.X11-unix /tmp/.X11-unix --bind "$XDG_RUNTIME_DIR/pulse" /run/pulse --bind "$probe" /opt/probe \
  --bind "$disk" /mnt/disk -- \
  DISPLAY="$DISPLAY" PULSE_SERVER=unix:/run/pulse/native PULSE_CLIENTCONFIG=/opt/probe/client.conf \
  /bin/sh -c 'cd /tmp && eval "exec $1"' sh "$exec_line"

cover=$(samples "$(skin_file cover.tga)" "$(skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
shipped=$(skin_dir=$scratch/shipped samples "$(skin_dir=$scratch/shipped skin_file cover.tga)" \
  "$(skin_dir=$scratch/shipped skin_file coverdata.tga)" "$cover_avoid" "$rest_x $rest_y")
[ "$(wc -l <<<"$cover")" -ge 8 ] || fail "fewer than 8 static pixels found on the maker's cover"
f=$(wait_scene cover "$cover")
[ -n "$(mismatches "$f" "$shipped")" ] || fail "the screen shows the shipped cover, not the maker's"
window_crop "$f" "$out/disk-cover.png"
note "the maker's cover shows ($(wc -l <<<"$cover") static pixels match it, the shipped cover's do not)"

heard_first module "the playlist's first track, the module"
key b
heard 440 "B (next), the tone"

[ "$(xprop -id "$wid" _NET_WM_NAME | sed 's/^[^=]*= //')" = "\"$title\"" ] || fail "the window is not named $title"
icon=
for _ in $(seq 200); do
  icon=$(xdotool search --classname '^larkspin-tray$' 2>/dev/null | head -1)
  [ -n "$icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "the notification icon never docked in the tray"
tip=$(xprop -id "$icon" WM_NAME | sed 's/^[^=]*= //')
# xprop shows the line feed between the two as \012.
[ "$tip" = "\"$title\\012$web\"" ] || fail "the tray tip is $tip"
note "the tray tip: $tip"

click 199 70  # the link button
for _ in $(seq 100); do [ -s "$probe/opened" ] && break; sleep 0.1; done
[ "$(cat "$probe/opened" 2>/dev/null)" = "$web" ] || fail "the link button opened '$(cat "$probe/opened" 2>/dev/null)'"
note "the link button opens $web"

click 144 27  # close: without a compositor the player ends at once
wait_exit "a close click"
echo "PASS (disk in a minimal Debian $suite root)"
