#!/usr/bin/env bash
# The program itself under Xvfb, started with a question on its command line, in the light
# and in the dark theme: the page it is read as ("Read as:" with the capability's title in
# the accent colour), the answer's heading, and below them the figures the planner drew,
# rasterized onto the page. Then the window closes with status 0.
# Usage: program_window.sh <program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"

run_under_xvfb 140 "$0" "$@"

# Pixels of a region whose saturation is above 30 %: coloured marks, not text or paper.
count_coloured() {
  convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel -threshold 30% \
    -format '%[fx:round(mean*w*h)]' info:
}

# Pixels inked in the cell of one fill colour (the adjugate's largest entry, 4): within the
# box of that fill, the pixels whose brightness is on the ink's side ("dark" or "light").
# A value drawn in a colour close to its fill has none.
count_cell_ink() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -v fill="$3" -v ink="$4" '
    NR > 1 {
      split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
      gsub(/[()]/, "", $2); split($2, c, ",")
      bright[x, y] = (0.2126 * c[1] + 0.7152 * c[2] + 0.0722 * c[3]) / 255
      if ($3 == fill) {
        if (!seen || x < x0) x0 = x; if (!seen || x > x1) x1 = x
        if (!seen || y < y0) y0 = y; if (!seen || y > y1) y1 = y
        seen = 1
      }
    }
    END {
      n = 0
      for (x = x0; seen && x <= x1; ++x)
        for (y = y0; y <= y1; ++y)
          if ((ink == "dark" && bright[x, y] < 0.35) || (ink == "light" && bright[x, y] > 0.7)) ++n
      print n
    }'
}

# The adjugate's page in one theme: the reading, the answer's heading and the figures.
ask_in_theme() {
  local theme=$1 accent=$2 good=$3 cell_fill=$4 cell_ink=$5
  "$program" --theme "$theme" --ask "Find the adjugate of [[1, 2], [3, 4]]." >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  window=""
  for _ in $(seq 1 200); do
    kill -0 "$app_pid" 2>/dev/null || fail "$theme: the program ended early: $(cat "$work/app.err")"
    window=$(xdotool search --name '^Orvane Linear Algebra$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "$theme: no window titled Orvane Linear Algebra"

  # The answer arrives from a worker thread: wait until its heading is on screen.
  local shot="$work/asked-$theme.png"
  for _ in $(seq 1 100); do
    import -window root "$shot"
    (( $(count_colour "$shot" 200x40+350+615 "$good") > 20 )) && break
    sleep 0.2
  done
  (( $(count_colour "$shot" 200x40+350+615 "$good") > 20 )) || fail "$theme: no answer heading"
  (( $(count_colour "$shot" 300x30+430+68 "$accent") > 50 )) || fail "$theme: no reading of the question in the accent colour"

  # The figures stand below the answer and the explanation.
  xdotool mousemove --sync 800 600
  for _ in $(seq 1 10); do xdotool click 5; sleep 0.05; done
  sleep 0.5
  import -window root "$work/figures-$theme.png"
  local coloured
  coloured=$(count_coloured "$work/figures-$theme.png" 420x330+360+470)
  echo "$theme: coloured figure pixels: $coloured"
  (( coloured > 5000 )) || fail "$theme: no figure drawn below the answer"
  local inked
  inked=$(count_cell_ink "$work/figures-$theme.png" 420x330+360+470 "$cell_fill" "$cell_ink")
  echo "$theme: $cell_ink ink pixels in the cell of the 4: $inked"
  (( inked > 10 )) || fail "$theme: the value in the adjugate's largest cell does not stand out from its fill"

  close_window_and_wait
  wait "$app_pid" || fail "$theme: closing the window gave a non-zero status"
}

ask_in_theme light '#CE1F5D' '#107A53' '#E3457E' dark
ask_in_theme dark '#FF5C93' '#3DD69B' '#CC2E68' light
echo "program window test passed"
