#!/usr/bin/env bash
# The program itself under Xvfb, started with a question on its command line: the page it
# is read as ("Read as:" with the capability's title in the accent colour), the answer's
# heading, and below them the figures the planner drew, rasterized onto the page. Then the
# window closes with status 0.
# Usage: program_window.sh <program> <close tool> <work dir>
set -euo pipefail
program=$1
close_tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ -z "${OV_PROGRAM_WINDOW_INNER:-}" ]]; then
  exec env OV_PROGRAM_WINDOW_INNER=1 xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$0" "$@"
fi

count_colour() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -c "$3" || true; }
# Pixels of a region whose saturation is above 30 %: coloured marks, not text or paper.
count_coloured() {
  convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel -threshold 30% \
    -format '%[fx:round(mean*w*h)]' info:
}

"$program" --theme light --ask "Find the adjugate of [[1, 2], [3, 4]]." >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
window=""
for _ in $(seq 1 200); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
  window=$(xdotool search --name '^Orvane Linear Algebra$' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window titled Orvane Linear Algebra"

# The answer arrives from a worker thread: wait until its heading is on screen.
shot="$work/asked.png"
for _ in $(seq 1 100); do
  import -window root "$shot"
  (( $(count_colour "$shot" 200x40+350+615 '#128A5E') > 20 )) && break
  sleep 0.2
done
(( $(count_colour "$shot" 200x40+350+615 '#128A5E') > 20 )) || fail "no answer heading"
(( $(count_colour "$shot" 300x30+430+68 '#E0306F') > 50 )) || fail "no reading of the question in the accent colour"

# The figures stand below the answer and the explanation.
xdotool mousemove --sync 800 600
for _ in $(seq 1 10); do xdotool click 5; sleep 0.05; done
sleep 0.5
import -window root "$work/figures.png"
coloured=$(count_coloured "$work/figures.png" 420x330+360+470)
echo "coloured figure pixels: $coloured"
(( coloured > 5000 )) || fail "no figure drawn below the answer"

"$close_tool" "$window"
for _ in $(seq 1 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
wait "$app_pid" || fail "closing the window gave a non-zero status"
echo "program window test passed"
