#!/usr/bin/env bash
# The install tree: `cmake --install` into a scratch prefix, then every file
# a desktop needs is there and passes its own checker: desktop-file-validate
# for the .desktop entry, appstreamcli for the metainfo, man for both pages,
# the icon theme's sizes, and the installed programs run.
#
# usage: install_tree_test.sh BUILD_DIR APP_ID OUTDIR
# Exit 0 pass, 1 fail, 77 skipped (a checker is not installed).
set -u
build=$1 app_id=$2 out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }
for tool in desktop-file-validate appstreamcli man identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
prefix=$out/prefix
cmake --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 || fail "cmake --install failed (see $out/install.log)"

share=$prefix/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
for f in "$prefix/bin/larkspin" "$prefix/bin/larkspin-kit"; do
  [ -x "$f" ] || fail "no program at $f"
done
for f in "$desktop" "$metainfo" "$share/man/man1/larkspin.1" "$share/man/man1/larkspin-kit.1"; do
  [ -f "$f" ] || fail "not installed: $f"
done

desktop-file-validate "$desktop" >"$out/desktop-file-validate.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$out/desktop-file-validate.log")"
note "desktop-file-validate passes $desktop"
grep -qx 'MimeType=inode/directory;' "$desktop" || fail "the entry is not offered for folders"
grep -qx "Icon=$app_id" "$desktop" || fail "the entry names another icon than $app_id"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the entry runs $exec_program, which is not installed"
grep -q 'Name=Play with Larkspin' "$share/kio/servicemenus/$app_id.play-folder.desktop" ||
  fail "no \"Play with Larkspin\" for folders"

# No network here: the metainfo's web address is not fetched.
appstreamcli validate --no-net "$metainfo" >"$out/appstreamcli.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$out/appstreamcli.log")"
note "appstreamcli validate passes $metainfo"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"

for page in larkspin larkspin-kit; do
  file=$share/man/man1/$page.1
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" >"$out/$page.txt" 2>"$out/$page.warnings" ||
    fail "man -l $file failed"
  [ -s "$out/$page.warnings" ] && fail "man -l $file warns: $(head -3 "$out/$page.warnings")"
  grep -q '^NAME' "$out/$page.txt" && grep -q "^       $page - " "$out/$page.txt" ||
    fail "man -l $file shows no NAME section for $page"
  grep -q '@' "$out/$page.txt" && fail "an unfilled placeholder in $page(1)"
  note "man -l renders $page(1): $(wc -l <"$out/$page.txt") lines"
done

for size in 16 22 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$icon" ] || fail "no ${size}x$size icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "$icon is not ${size}x$size"
done
note "icons: 8 sizes in the hicolor theme"

"$prefix/bin/larkspin" --version >"$out/version.txt" 2>&1 || fail "the installed player does not run"
"$prefix/bin/larkspin-kit" --help >/dev/null 2>&1 || fail "the installed kit does not run"
note "installed: $(cat "$out/version.txt")"
echo "PASS (install tree)"
