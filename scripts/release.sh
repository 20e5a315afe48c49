#!/usr/bin/env bash
# The release a disk maker downloads instead of building:
#
#   dist/larkspin-VERSION-linux-x86_64.tar.gz    the Linux kit and both players
#   dist/larkspin-VERSION-windows-x86_64.zip     the Windows kit and both players
#   dist/SHA256SUMS                              the two archives' sums
#
# Each archive holds one folder: that system's larkspin-kit, the Linux player
# (larkspin, the portable build: glibc 2.31 or later) and the Windows player
# (larkspin.exe), so that a disk made with either kit plays on both systems;
# the guide to making a disk and the skin's reference, the example disk's
# pictures, the man pages (Linux) and SHA256SUMS of the folder's files.
#
# Built from one commit, the release is the same byte for byte: the programs
# carry no build paths or times, and the archives take the commit's time for
# every file, sorted names and fixed owners.
#
# usage: bash scripts/release.sh [BUILD_ROOT]
#   BUILD_ROOT (default: the repository) holds the build folders build/,
#   build-portable/ and build-windows/, made or brought up to date here, and
#   dist/, where the release is written.
# Needs the packages of scripts/install-deps.sh and root for the portable
# build's system root on its first run.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
builds="$(realpath -m "${1:-$repo}")"
version=$(sed -n 's/^project(Larkspin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Every time in the release is the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

# --- The programs ----------------------------------------------------------------------
# The native build makes the skin and the example's pictures; the portable
# and Windows builds take the skin from it.
native="$builds/build" portable="$builds/build-portable" windows="$builds/build-windows"
cmake --preset default -B "$native" >/dev/null
cmake --build "$native" --target larkspin larkspin-kit larkspin_skin_pak
cmake --preset portable -B "$portable" -DLARKSPIN_HOST_BUILD="$native" >/dev/null
cmake --build "$portable" --target larkspin larkspin-kit
cmake --preset windows -B "$windows" -DLARKSPIN_HOST_BUILD="$native" >/dev/null
cmake --build "$windows" --target larkspin larkspin-kit

# --- What both archives share --------------------------------------------------------
dist="$builds/dist"
stage="$dist/.stage"
rm -rf "$stage"
mkdir -p "$stage/example"
LARKSPIN_BUILD=$native bash scripts/make-disk-example.sh "$stage/example-build" >/dev/null
cp "$stage/example-build/skin/"* "$stage/example/"
rm -rf "$stage/example-build"

# shared_files FOLDER SYSTEM: the documents and the players.
shared_files() {
  local folder="$1" system="$2"
  mkdir -p "$folder/docs" "$folder/example-skin"
  cp "$portable/larkspin" "$windows/larkspin.exe" "$folder/"
  chmod 755 "$folder/larkspin"
  # The guides and the pictures they show (the project's own README's are
  # left out); skin/README.md names its pictures as docs/NAME.
  cp docs/making-a-disk.md docs/*.png docs/*.webp "$folder/docs/"
  rm -f "$folder"/docs/readme-*
  sed 's#`docs/\([a-z]*\.png\)`#`\1`#g' skin/README.md >"$folder/docs/skin.md"
  cp "$stage/example/"* "$folder/example-skin/"
  release_readme "$system" >"$folder/README.txt"
  [ "$system" = linux ] && install -D -m 644 -t "$folder/man" desktop/larkspin.1 desktop/larkspin-kit.1
  (cd "$folder" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | sort | xargs sha256sum >SHA256SUMS)
}

release_readme() {
  local kit=larkspin-kit run=./larkspin-kit
  [ "$1" = windows ] && kit=larkspin-kit.exe run=larkspin-kit.exe
  cat <<EOF
Larkspin $version: the disk maker's kit
=======================================

A music disk is a folder: its player, its music and its playlist. A listener
double-clicks the player and hears the music, in an endless loop, in a window
shaped like the disk's cover. This folder holds what a disk maker needs to
make one, with no compiler:

  $kit      the kit: checks pictures, packs a skin, makes the disk
  larkspin          the player for Linux (x86-64, glibc 2.31 or later:
                    Debian 11, Ubuntu 20.04 and everything since)
  larkspin.exe      the player for Windows 10 and 11 (64-bit)
  docs/             making-a-disk.md, a walk from music and pictures to a
                    disk; skin.md, every picture of a skin
  example-skin/     the pictures and disk.ini of the guide's example disk
EOF
  [ "$1" = linux ] && echo "  man/              the manual pages of the player and the kit"
  cat <<EOF
  SHA256SUMS        the sums of these files

A disk made with this kit holds both players, so it plays on Linux and on
Windows. To make one from a folder of music:

  $run disk night-songs --music MY-MUSIC --title "Night Songs"

and with your own pictures, --skin MY-PICTURES (docs/skin.md says which).
'$run --help' lists every command.
EOF
}

# --- The archives ---------------------------------------------------------------------
name="larkspin-$version"
linux_folder="$stage/$name-linux-x86_64" windows_folder="$stage/$name-windows-x86_64"
mkdir -p "$linux_folder" "$windows_folder"
cp "$portable/larkspin-kit" "$linux_folder/" && chmod 755 "$linux_folder/larkspin-kit"
cp "$windows/larkspin-kit.exe" "$windows_folder/"
shared_files "$linux_folder" linux
shared_files "$windows_folder" windows
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$stage" -cf - "$name-linux-x86_64" | gzip -n -9 >"$dist/$name-linux-x86_64.tar.gz.partial"
(cd "$stage" && find "$name-windows-x86_64" -print | sort |
  zip -q -X -D -9 -@ "$dist/$name-windows-x86_64.zip.partial")
mv "$dist/$name-linux-x86_64.tar.gz.partial" "$dist/$name-linux-x86_64.tar.gz"
mv "$dist/$name-windows-x86_64.zip.partial" "$dist/$name-windows-x86_64.zip"
rm -rf "$stage"
(cd "$dist" && sha256sum "$name-linux-x86_64.tar.gz" "$name-windows-x86_64.zip" >SHA256SUMS)
cat "$dist/SHA256SUMS"
ls -l "$dist"
