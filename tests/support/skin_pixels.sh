# The skin's pictures against the screen, for the end-to-end scripts (the
# Linux ones through e2e_lib.sh, the Wine ones directly): static pixels of a
# cover found from its TGA files, and which of them the screen does not
# show. Sourced, not run; `mismatches` reads the window's place from wx, wy.

# tga_size FILE: "WIDTH HEIGHT" from the header.
tga_size() { od -An -v -tu1 -j12 -N4 "$1" | awk '{ print $1 + 256 * $2, $3 + 256 * $4 }'; }
# tga_rows FILE WIDTH HEIGHT: one line "b g r a" per pixel, top row first.
# The skin's images are uncompressed 32-bit pictures stored from the bottom
# row up. FILE "-" stands for a picture of zeros.
tga_rows() {
  local w=$2 h=$3
  if [ "$1" = - ]; then
    head -c $(( w * h * 4 )) /dev/zero | od -An -v -tu1 -w4
    return
  fi
  od -An -v -tu1 -w4 -j18 -N$(( w * h * 4 )) "$1" |
    awk -v w="$w" -v h="$h" '{ rows[int((NR - 1) / w)] = rows[int((NR - 1) / w)] $0 "\n" }
      END { for (y = h - 1; y >= 0; y--) printf "%s", rows[y] }'
}

# samples IMAGE DATAMAP AVOID REST (DATAMAP "-": none): up to 24 well spread "x y RRGGBB" points
# where the picture is opaque and can never change: no band, no glow in the
# data map, outside every rectangle "x0 y0 x1 y1" of AVOID (buttons, knobs,
# ticker, credits) and away from the resting pointer REST "x y". The colour
# is what the player shows there: the premultiplied pixel, (c * 255) >> 8.
samples() {
  local w h
  read -r w h < <(tga_size "$1")
  paste -d" " <(tga_rows "$1" "$w" "$h") <(tga_rows "$2" "$w" "$h") |
    awk -v w="$w" -v avoid="$3" -v rest="$4" '
      BEGIN { n = split(avoid, boxes, ";"); split(rest, r, " ") }
      {
        i = NR - 1; x = i % w; y = int(i / w)
        if (x % 6 != 3 || y % 6 != 3) next
        if ($4 != 255 || $5 != 0 || $6 != 0 || $7 != 0) next
        if ($1 + $2 + $3 < 60) next                       # too near black
        if ((x - r[1]) ^ 2 + (y - r[2]) ^ 2 < 30 ^ 2) next
        for (k = 1; k <= n; k++) {
          split(boxes[k], b, " ")
          if (x >= b[1] && x <= b[3] && y >= b[2] && y <= b[4]) next
        }
        c[m++] = sprintf("%d %d %02X%02X%02X", x, y,
                         int($3 * 255 / 256), int($2 * 255 / 256), int($1 * 255 / 256))
      }
      END { step = m / 24; if (step < 1) step = 1; for (j = 0; j < m; j += step) print c[int(j)] }'
}

# Buttons, knobs and the ticker of the cover; the credits of the closing
# scene. Hovered buttons light up and the ticker moves, so neither is sampled.
cover_avoid="121 181 179 239;163 172 197 206;183 152 217 186;95 178 129 212;69 178 103 212"
cover_avoid+=";56 171 173 177;129 132 197 138;119 19 149 37;162 44 236 126"
cover_avoid+=";60 165 160 184;126 125 200 144;30 100 240 200"
credits_avoid="150 110 425 240"
# The pointer rests here: on the cover, over no button. Without a window
# manager the keyboard goes to the window under the pointer.
rest_x=330 rest_y=30

# mismatches SHOT SAMPLES: the sample lines whose screen colour is off by more
# than 4 in a channel, each followed by what the screen shows.
mismatches() {
  convert "$1" -crop "430x248+$wx+$wy" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v list="$2" '
      BEGIN { n = split(list, lines, "\n")
              for (k = 1; k <= n; k++) { split(lines[k], s, " "); want[s[2] * 430 + s[1]] = lines[k] } }
      (NR - 1) in want {
        split(want[NR - 1], s, " "); c = s[3]; bad = 0
        for (j = 0; j < 3; j++) {
          e = index("0123456789ABCDEF", substr(c, 2 * j + 1, 1)) * 16 + index("0123456789ABCDEF", substr(c, 2 * j + 2, 1)) - 17
          d = e - $(j + 1); if (d < -4 || d > 4) bad = 1
        }
        if (bad) printf "%s shows %02X%02X%02X\n", want[NR - 1], $1, $2, $3
      }'
}
