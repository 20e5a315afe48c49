#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the Windows player and
# kit (scripts/static-deps.sh's libraries, cached), checks that they import
# only Windows' own DLLs, then under Wine on a private Xvfb display with a
# PulseAudio null sink runs the unit tests built for Windows (a skipped one
# fails unless tests/allowed-skips.txt names it), the player end to end
# (tests/windows/player_wine_e2e.sh, whose pictures are compared with the
# Linux player's) and compares the Windows kit's render of a module with the
# Linux kit's, sample for sample.
#
#   bash scripts/windows-test.sh [LINUX_BUILD]
# LINUX_BUILD (default build/) supplies the skin, the Linux kit and the
# Linux player the pictures are compared with; without the skin and the kit
# the Windows build makes its own native helper build.
set -euo pipefail
trap 'echo "FAIL: scripts/windows-test.sh stopped at line $LINENO" >&2' ERR
cd "$(dirname "$0")/.."
repo=$PWD
linux_build=$(realpath -m "${1:-build}")
out=$repo/build-windows/wine-test
stage_start=$SECONDS
elapsed() { echo "$((SECONDS - $1)) s"; }

# --- Build -----------------------------------------------------------------------
start=$SECONDS
host_args=()
[ -f "$linux_build/data.pak" ] && [ -x "$linux_build/larkspin-kit" ] &&
  host_args=(-DLARKSPIN_HOST_BUILD="$linux_build")
cmake --preset windows "${host_args[@]}"
cmake --build --preset windows
build_time=$(elapsed "$start")
linux_kit="$linux_build/larkspin-kit"
[ -x "$linux_kit" ] || linux_kit=$repo/build-windows/host/larkspin-kit

# --- Only Windows' own DLLs --------------------------------------------------------
system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll oleaut32.dll winmm.dll advapi32.dll
  shlwapi.dll msvcrt.dll rpcrt4.dll comctl32.dll comdlg32.dll ws2_32.dll bcrypt.dll uuid.dll version.dll "
for exe in build-windows/larkspin.exe build-windows/larkspin-kit.exe; do
  while read -r dll; do
    case "$system_dlls" in
      *" ${dll,,} "*) ;;
      *) echo "FAIL: $exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  echo "-- $exe imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done

# --- Services: display, sound, Wine ---------------------------------------------------
mkdir -p "$out"
scratch=$(mktemp -d /tmp/larkspin-wine.XXXXXX)
chmod 700 "$scratch"
xvfb_pid= pulse_pid=
cleanup() {
  # The persistent wineserver goes first: its clients are ours.
  [ -n "${WINEPREFIX:-}" ] && wineserver -k </dev/null >/dev/null 2>&1
  for pid in $pulse_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$scratch/run HOME=$scratch/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE WAYLAND_DISPLAY
printf 'autospawn = no\n' >"$scratch/client.conf"
export PULSE_CLIENTCONFIG=$scratch/client.conf

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$scratch/display")

pulseaudio --daemonize=no --system=no --exit-idle-time=-1 -n --log-target=stderr \
  --load="module-null-sink sink_name=cap" --load=module-native-protocol-unix >"$out/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink cap

# A fresh prefix per run (it is large and quick to make). A persistent
# wineserver keeps each test process quick to start; it must not inherit
# the pipes of whoever runs this script, or they never close.
start=$SECONDS
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i </dev/null >"$out/wineboot.log" 2>&1
# wineboot's own server ends a few seconds after it; then a persistent one.
wineserver -w </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1
prefix_time=$(elapsed "$start")

# --- Unit tests under Wine ------------------------------------------------------------
start=$SECONDS
ctest --preset windows --timeout 600 --test-output-size-passed 1000000 --test-output-size-failed 1000000 \
  --output-junit "$repo/build-windows/ctest-report.xml" </dev/null
bash scripts/check-skips.sh build-windows/ctest-report.xml "ctest --preset windows (under Wine)"
unit_time=$(elapsed "$start")

# --- The player end to end ------------------------------------------------------------
start=$SECONDS
bash tests/windows/player_wine_e2e.sh build-windows/larkspin.exe "$linux_build" "$out/e2e"
bash tests/windows/listener_wine_e2e.sh build-windows/larkspin.exe build-windows/data.pak "$linux_kit" "$out/listener"
e2e_time=$(elapsed "$start")

# --- The kit renders as on Linux ----------------------------------------------------------
module=/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm
"$linux_kit" render "$module" "$scratch/linux.wav" >/dev/null
wine build-windows/larkspin-kit.exe render "$module" "$scratch/windows.wav" </dev/null >/dev/null
cmp "$scratch/linux.wav" "$scratch/windows.wav" ||
  { echo "FAIL: larkspin-kit.exe render differs from the Linux kit's" >&2; exit 1; }
echo "-- larkspin-kit.exe render equals the Linux kit's: $(stat -c %s "$scratch/linux.wav") bytes, $(basename "$module")"

# --- The kit makes the disk the Linux kit makes -------------------------------------------
# From the same pictures (the shipped cover recoloured) and music; a title
# beyond the ANSI code page's reach too: the Windows kit reads its arguments
# as Unicode. Then the Windows kit's disk plays under Wine.
mkdir -p "$scratch/music" "$scratch/pictures"
cp "$module" "$scratch/music/"
"$linux_kit" pak extract build-windows/data.pak "$scratch/shipped" >/dev/null
convert "$scratch/shipped/cover.tga" -auto-orient -modulate 100,130,160 "PNG32:$scratch/pictures/cover.png"
title="Café Nights — Ωmega"
"$linux_kit" disk "$scratch/linux-disk" --music "$scratch/music" --skin "$scratch/pictures" --title "$title" \
  --only windows --windows-player build-windows/larkspin.exe >/dev/null
wine build-windows/larkspin-kit.exe disk "$(winepath -w "$scratch/windows-disk")" --music "$(winepath -w "$scratch/music")" \
  --skin "$(winepath -w "$scratch/pictures")" --title "$title" --only windows </dev/null >"$scratch/windows-disk.log" 2>&1 ||
  { echo "FAIL: larkspin-kit.exe disk: $(cat "$scratch/windows-disk.log")" >&2; exit 1; }
diff -r "$scratch/linux-disk" "$scratch/windows-disk" >&2 ||
  { echo "FAIL: larkspin-kit.exe made another disk than the Linux kit" >&2; exit 1; }
echo "-- larkspin-kit.exe disk equals the Linux kit's: $(ls "$scratch/windows-disk" | tr '\n' ' ')"
disk_player=$(echo "$scratch"/windows-disk/*.exe)
(cd "$scratch" && exec wine "$disk_player") </dev/null >"$out/windows-disk-player.log" 2>&1 &
disk_pid=$!
for _ in $(seq 300); do
  xdotool search --onlyvisible --pid "$disk_pid" >/dev/null 2>&1 && break
  kill -0 "$disk_pid" 2>/dev/null || break
  sleep 0.1
done
xdotool search --onlyvisible --pid "$disk_pid" >/dev/null 2>&1 ||
  { echo "FAIL: the Windows kit's disk player showed no window" >&2; kill "$disk_pid" 2>/dev/null; exit 1; }
sleep 2
timeout -s INT 3 parec -d cap.monitor --file-format=wav "$scratch/windows-disk.wav" 2>/dev/null || true
kill "$disk_pid" 2>/dev/null; wait "$disk_pid" 2>/dev/null || true
disk_rms=$(sox "$scratch/windows-disk.wav" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
awk -v r="$disk_rms" 'BEGIN { exit !(r != "" && r > 0.02) }' ||
  { echo "FAIL: the Windows kit's disk player was not heard (RMS ${disk_rms:-none})" >&2; exit 1; }
echo "-- the Windows kit's disk plays under Wine: $(basename "$disk_player"), RMS $disk_rms"

echo "-- Windows stage: build $build_time, Wine prefix $prefix_time, unit tests $unit_time, e2e $e2e_time;" \
     "all $(elapsed "$stage_start")"
