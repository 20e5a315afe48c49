#!/usr/bin/env bash
# larkspin-kit pak: create -> list -> extract round-trips a folder byte for
# byte; malformed archives, escaping names and symbolic links in the target
# are refused with one line on stderr and exit 1; names the file layer takes
# for one are extracted once.
set -euo pipefail
: "${KIT:?set KIT to the larkspin-kit binary}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

src=$work/src
mkdir -p "$src/sub/deeper" "$src/empty-folder"
printf 'hello' > "$src/b.txt"
printf '' > "$src/zero-length"
head -c 70000 /dev/urandom > "$src/sub/noise.bin"
printf 'x%.0s' $(seq 1 300) > "$src/sub/deeper/Mixed Case.TGA"
ln -s ../b.txt "$src/sub/link-to-b"   # a link to a file is stored as that file

"$KIT" pak create "$work/out.pak" "$src"
"$KIT" pak list "$work/out.pak" > "$work/list.txt"
expected=$'b.txt\nsub/deeper/Mixed Case.TGA\nsub/link-to-b\nsub/noise.bin\nzero-length'
[ "$(cut -f1 "$work/list.txt")" = "$expected" ] || fail "names or order: $(cat "$work/list.txt")"
# Data follows the directory without gaps, in directory order.
first_offset=$(head -1 "$work/list.txt" | cut -f2)
dir_end=$((20 + $(cut -f1 "$work/list.txt" | awk '{ s += 16 + length($0) } END { print s }')))
[ "$first_offset" = "$dir_end" ] || fail "first offset $first_offset, directory ends at $dir_end"
[ "$(awk -F'\t' '$3 != $4' "$work/list.txt")" = "" ] || fail "stored and unpacked sizes differ"

"$KIT" pak extract "$work/out.pak" "$work/back"
diff -r <(cd "$src" && find . -type f -o -type l | sort) <(cd "$work/back" && find . -type f | sort) ||
  fail "extracted file set differs"
for f in b.txt zero-length sub/noise.bin "sub/deeper/Mixed Case.TGA"; do
  cmp "$src/$f" "$work/back/$f" || fail "$f differs"
done
cmp "$src/b.txt" "$work/back/sub/link-to-b" || fail "link content differs"

# Header fields 8 and 12 hold 1 and 3.
[ "$(od -An -tu4 -j8 -N8 "$work/out.pak" | xargs)" = "1 3" ] || fail "header fields 8 and 12"

expect_refusal() {  # name, archive
  local err
  if "$KIT" pak list "$2" >/dev/null 2>"$work/err"; then fail "$1: list accepted it"; fi
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$1: expected one line, got: $(cat "$work/err")"
}
head -c 10 "$work/out.pak" > "$work/short.pak"; expect_refusal "short header" "$work/short.pak"
{ printf 'NOTAPAK!'; tail -c +9 "$work/out.pak"; } > "$work/magic.pak"; expect_refusal "bad magic" "$work/magic.pak"
head -c 200 "$work/out.pak" > "$work/cut.pak"; expect_refusal "truncated data" "$work/cut.pak"
head -c 30 "$work/out.pak" > "$work/cutdir.pak"; expect_refusal "truncated directory" "$work/cutdir.pak"
expect_refusal "missing file" "$work/nope.pak"

# Names that would escape the target folder: build an archive by hand.
python3 - "$work" <<'PY'
import struct, sys
def pak(names):
    recs = b''.join(struct.pack('<i', len(n)) + n + struct.pack('<iii', 0, 0, 0) for n in names)
    return struct.pack('<IIiii', 0x6E71, 0x097DD4D3, 1, 3, len(names)) + recs
for tag, name in [('dotdot', b'../escape.txt'), ('absolute', b'/tmp/escape.txt'), ('backslash', b'sub\\..\\..\\escape.txt')]:
    open(f'{sys.argv[1]}/{tag}.pak', 'wb').write(pak([b'ok.txt', name]))
PY
for tag in dotdot absolute backslash; do
  if "$KIT" pak extract "$work/$tag.pak" "$work/jail-$tag" 2>"$work/err"; then fail "$tag: extract accepted it"; fi
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$tag: expected one line"
  [ ! -e "$work/escape.txt" ] && [ ! -e /tmp/escape.txt ] || fail "$tag: a file escaped"
done
# Symbolic links already in the target tree are never written through, at
# any depth, whether they lead out of it or back into it: the extraction is
# refused with one line before anything is written.
mkdir -p "$work/outside"
echo original > "$work/outside/victim"
link_case() {  # tag, link path below the target, link target
  local dest=$work/links-$1
  mkdir -p "$(dirname "$dest/$2")"
  ln -s "$3" "$dest/$2"
  if "$KIT" pak extract "$work/out.pak" "$dest" 2>"$work/err"; then fail "links $1: extract wrote through $2"; fi
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "links $1: expected one line, got: $(cat "$work/err")"
  [ -z "$(find "$dest" "$work/outside" -type f ! -name victim)" ] || fail "links $1: files were written"
}
link_case dir-out sub "$work/outside"
link_case dir-in sub "$work/links-dir-in/elsewhere"
link_case deeper sub/deeper "$work/outside"
link_case file-out b.txt "$work/outside/victim"
link_case file-dangling zero-length "$work/outside/new-file"
[ "$(cat "$work/outside/victim")" = original ] || fail "links: the file behind a link was changed"

# Names that the file layer takes for one (letter case, '\' for '/', runs
# of slashes) are one file: the first is written, the later ones are named
# on stderr and skipped.
python3 - "$work" <<'PY'
import struct, sys
def pak(entries):
    names = [n for n, _ in entries]
    at = 20 + sum(16 + len(n) for n in names)
    recs, data = b'', b''
    for n, d in entries:
        recs += struct.pack('<i', len(n)) + n + struct.pack('<iii', at + len(data), len(d), len(d))
        data += d
    return struct.pack('<IIiii', 0x6E71, 0x097DD4D3, 1, 3, len(names)) + recs + data
open(f'{sys.argv[1]}/alike.pak', 'wb').write(pak([
    (b'Read Me.TXT', b'first'), (b'sub\\Deep/x.bin', b'x1'), (b'read me.txt', b'second'),
    (b'SUB//deep\\X.BIN', b'x2'), (b'other.txt', b'other')]))
PY
"$KIT" pak extract "$work/alike.pak" "$work/alike" 2>"$work/err" || fail "alike: extract failed: $(cat "$work/err")"
[ "$(cd "$work/alike" && find . -type f | sort | xargs)" = "./Read Me.TXT ./other.txt ./sub/Deep/x.bin" ] ||
  fail "alike: wrote $(cd "$work/alike" && find . -type f | sort | xargs)"
[ "$(cat "$work/alike/Read Me.TXT")$(cat "$work/alike/sub/Deep/x.bin")" = firstx1 ] || fail "alike: the first did not win"
[ "$(wc -l < "$work/err")" -eq 2 ] && grep -q "read me.txt" "$work/err" && grep -q 'SUB//deep' "$work/err" ||
  fail "alike: expected the two skipped names on stderr, got: $(cat "$work/err")"

grep -q 'pak create' <<<"$("$KIT" pak --help)" || fail "pak --help"
grep -q '^  pak' <<<"$("$KIT" --help)" || fail "--help lists pak"
echo "kit pak: all checks passed"
