#!/usr/bin/env bash
# The release is the same byte for byte however often it is built from one
# commit: scripts/release.sh runs twice, the second time with the skin and
# every program made anew, and the two SHA256SUMS must be equal. Then what a disk maker unpacks is looked at:
# each archive holds its kit, both players and the guides; its kit makes a
# disk with both players; the Linux programs ask for no glibc newer than
# 2.31; no program names the folders it was built in.
#
# usage: scripts/release-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
fail() { echo "release-test: FAIL: $*" >&2; exit 1; }

bash scripts/release.sh >/dev/null
first=$(cat dist/SHA256SUMS)
# Again, with the skin packed and every program linked anew (the compiler's
# output depends on nothing but the sources and the flags; the links, the
# pictures and the archives are where times and orders creep in).
rm -f build/data.pak build-portable/larkspin build-portable/larkspin-kit build-windows/larkspin.exe \
  build-windows/larkspin-kit.exe
bash scripts/release.sh >/dev/null
second=$(cat dist/SHA256SUMS)
echo "first:  $first" | sed '2,$s/^/        /'
echo "second: $second" | sed '2,$s/^/        /'
[ "$first" = "$second" ] || fail "two builds of one commit made different releases"

unpacked=$(mktemp -d /tmp/larkspin-release.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
tar -xzf dist/larkspin-*-linux-x86_64.tar.gz -C "$unpacked"
(cd "$unpacked" && unzip -q "$repo"/dist/larkspin-*-windows-x86_64.zip)
linux=$(echo "$unpacked"/larkspin-*-linux-x86_64) windows=$(echo "$unpacked"/larkspin-*-windows-x86_64)
for file in larkspin-kit larkspin larkspin.exe README.txt docs/making-a-disk.md docs/skin.md \
  example-skin/cover.png example-skin/disk.ini man/larkspin.1 man/larkspin-kit.1 SHA256SUMS; do
  [ -f "$linux/$file" ] || fail "the Linux archive has no $file"
done
for file in larkspin-kit.exe larkspin larkspin.exe README.txt docs/making-a-disk.md docs/skin.md \
  example-skin/cover.png SHA256SUMS; do
  [ -f "$windows/$file" ] || fail "the Windows archive has no $file"
done
[ -x "$linux/larkspin-kit" ] && [ -x "$linux/larkspin" ] || fail "the Linux programs are not executable"
(cd "$linux" && sha256sum --quiet -c SHA256SUMS) || fail "the Linux archive's SHA256SUMS do not match its files"
(cd "$windows" && sha256sum --quiet -c SHA256SUMS) || fail "the Windows archive's SHA256SUMS do not match its files"

# A disk maker's first step, from the unpacked folder and nothing else: a disk
# with both players, from the example's pictures and one module.
mkdir "$unpacked/music"
cp /usr/share/games/gl-117/music/stars.s3m "$unpacked/music/"
"$linux/larkspin-kit" disk "$unpacked/night-songs" --music "$unpacked/music" --skin "$linux/example-skin" \
  --title "Night Songs" >/dev/null || fail "the release's kit could not make a disk"
[ -x "$unpacked/night-songs/night-songs" ] && [ -f "$unpacked/night-songs/night-songs.exe" ] ||
  fail "the disk made from the release lacks a player"

for program in "$linux/larkspin-kit" "$linux/larkspin"; do
  newest=$(objdump -T "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
  [ "$(printf '%s\n2.31\n' "$newest" | sort -V | tail -1)" = 2.31 ] ||
    fail "$(basename "$program") asks for GLIBC_$newest, newer than 2.31"
done
# The Windows libraries were built before their sources' paths were mapped:
# for them only the repository's own folder is looked for.
for program in "$linux/larkspin-kit" "$linux/larkspin" "$linux/larkspin.exe" "$windows/larkspin-kit.exe"; do
  patterns=("$repo" "$HOME/.cache/larkspin/static-deps/work-linux")
  if strings -n 6 "$program" | grep -F -e "${patterns[0]}" -e "${patterns[1]}" | head -3 | grep .; then
    fail "$(basename "$program") names a folder it was built in"
  fi
done
echo "release-test: the release is the same twice; both archives hold what they should"
