#!/usr/bin/env bash
# Makes the system root that the disk's Linux player is built against: a
# minimal Debian 11 (bullseye, glibc 2.31) with the headers and libraries of
# what the player takes from a listener's system (glibc, X11, ALSA) and the
# headers of what it loads on demand (Xrandr, sd-bus, libpulse). Building against it
# keeps every glibc symbol the player asks for at 2.31 or older; the rest of
# its libraries are linked statically (scripts/static-deps.sh linux).
#
# The root is kept outside the work tree, keyed by the package list and this
# script; a warm run prints its path at once. Needs root (debootstrap).
#
#   bash scripts/portable-sysroot.sh        # builds if needed, prints the path
#   LARKSPIN_CACHE=DIR ...                  # cache root (default ~/.cache/larkspin)
#   LARKSPIN_DEBIAN_MIRROR=URL ...          # the mirror (default: apt's own)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

suite=bullseye
packages=libc6-dev,linux-libc-dev,libx11-dev,libxext-dev,libxrandr-dev,libasound2-dev,libsystemd-dev,libpulse-dev
key="$({ echo "$suite $packages"; cat "$0"; } | sha256sum | cut -c1-16)"
cache_root="${LARKSPIN_CACHE:-$HOME/.cache/larkspin}"
root="$cache_root/sysroot-$suite-$key"
if [ -f "$root/.complete" ]; then
  echo "$root"
  exit 0
fi

# shellcheck source=debian-mirror.sh
. "$repo/scripts/debian-mirror.sh"
mkdir -p "$cache_root"
exec 9>"$root.lock"
flock -w 1200 9 || { echo "portable-sysroot: another run has held $root.lock for 20 minutes" >&2; exit 1; }
if [ -f "$root/.complete" ]; then
  echo "$root"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "portable-sysroot: debootstrap needs root" >&2; exit 1; }

building="$root.building"
log="$cache_root/sysroot-$suite.log"
rm -rf "$building"
start=$SECONDS
echo "portable-sysroot: debootstrap $suite into $building (about 3 minutes; log: $log)" >&2
debootstrap --variant=minbase --include="$packages" "$suite" "$building" "$(debian_mirror)" >"$log" 2>&1 ||
  { echo "portable-sysroot: debootstrap failed: $(grep -E '^[EW]:' "$log" | tail -1)" >&2; exit 1; }

# The compiler and linker look inside the root through --sysroot, but the
# root's own links point at absolute paths (/lib/x86_64-linux-gnu/...), which
# would lead back to this machine's libraries: make them relative.
find "$building/usr/lib" "$building/usr/lib64" "$building/usr/include" -type l -lname '/*' -print0 |
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$building$target")" "$link"
  done
# Only headers and libraries are used: leave out what makes the root large.
rm -rf "$building"/usr/share/{doc,man,locale,info} "$building"/var/cache/apt/archives/*.deb
touch "$building/.complete"
rm -rf "$root"
mv "$building" "$root"
echo "portable-sysroot: built in $((SECONDS - start)) s ($(du -sh "$root" | cut -f1))" >&2
echo "$root"
