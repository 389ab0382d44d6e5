#!/usr/bin/env bash
# The program itself under Xvfb, started with a question on its command line, in the light
# and in the dark theme: the page it is read as ("Read as:" with the capability's title in
# the accent colour), the answer's heading, and below them the figures the planner drew,
# rasterized onto the page. Then the window closes with status 0.
# Usage: program_window.sh <program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"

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

# The checks on a screenshot, for see: each sets why to what it found when it fails.
# The page the question is read as: the answer's heading, and the reading in the accent.
answer_on_page() {
  local shot=$1 theme=$2 accent=$3 good=$4
  (($(count_colour "$shot" 200x40+350+615 "$good") > 20)) || { why="$theme: no answer heading"; return 1; }
  (($(count_colour "$shot" 300x30+430+68 "$accent") > 50)) || { why="$theme: no reading of the question in the accent colour"; return 1; }
}
# The figures scrolled into view, and the value in the largest cell readable on its fill;
# sets coloured and inked.
figures_on_page() {
  local shot=$1 theme=$2 cell_fill=$3 cell_ink=$4
  coloured=$(count_coloured "$shot" 420x330+360+470)
  ((coloured > 5000)) || { why="$theme: no figure drawn below the answer ($coloured coloured pixels)"; return 1; }
  inked=$(count_cell_ink "$shot" 420x330+360+470 "$cell_fill" "$cell_ink")
  ((inked > 10)) || { why="$theme: the value in the adjugate's largest cell does not stand out from its fill"; return 1; }
}

# The adjugate's page in one theme: the reading, the answer's heading and the figures.
# The answer and its figures arrive from worker threads: screenshots are taken until they
# are on screen.
ask_in_theme() {
  local theme=$1 accent=$2 good=$3 cell_fill=$4 cell_ink=$5
  start_program "$theme" --theme "$theme" --ask "Find the adjugate of [[1, 2], [3, 4]]."
  wait_for_window
  see 60 "$work/asked-$theme.png" answer_on_page "$theme" "$accent" "$good"

  # The figures stand below the answer and the explanation.
  bounded xdotool mousemove 800 600 || fail "the pointer could not be moved"
  bounded xdotool click --repeat 10 --delay 50 5 || fail "the page could not be scrolled"
  see 60 "$work/figures-$theme.png" figures_on_page "$theme" "$cell_fill" "$cell_ink"
  echo "$theme: coloured figure pixels: $coloured"
  echo "$theme: $cell_ink ink pixels in the cell of the 4: $inked"

  close_window "$theme"
}

start_x_server 140
ask_in_theme light '#CE1F5D' '#107A53' '#E3457E' dark
ask_in_theme dark '#FF5C93' '#3DD69B' '#CC2E68' light
echo "program window test passed"
