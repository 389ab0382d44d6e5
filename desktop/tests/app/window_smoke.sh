#!/usr/bin/env bash
# Smoke test of the real window under Xvfb: starts the window program on a capability
# page, waits for the worker's result to appear without any input, finds the window by
# its title, takes screenshots and checks what a user sees (the panel colour of the
# theme, the top bar and its title, the result's heading, the figures), switches the
# theme with a click, closes the window and expects exit status 0. Then asks questions in
# the Ask box, each with Enter tapped faster than a frame: a worked question (the reading
# and the answer on the page), a question nobody reads from a page scrolled down (its
# card at the top, in view) and a pasted question of 51,200 characters (its echo cut,
# the message still in view). Without a display the program must say so and exit 1.
# Usage: window_smoke.sh <window program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"
run_under_xvfb 120 "$0" "$@"

# No display: the error line and status 1.
set +e
env -u DISPLAY "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
set -e
[[ $status == 1 ]] || fail "without a display the exit status is $status, expected 1"
grep -q '^Orvane could not open its window: ' "$work/nodisplay.err" || fail "no window error line: $(cat "$work/nodisplay.err")"

# The colour of one pixel as #RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
wait_for_line() {
  for _ in $(seq 1 1200); do
    grep -q "$1" "$work/app.err" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.err")"
    sleep 0.05
  done
  fail "no line \"$1\" from the program: $(cat "$work/app.err")"
}

run_theme() {
  local theme=$1 panel=$2 faint=$3 accent=$4 good=$5
  "$program" --theme "$theme" --open-example >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for_line "result shown: SOLVED with 2 figures"
  local window
  window=$(xdotool search --sync --name '^Orvane Linear Algebra$' | head -1)
  [[ -n "$window" ]] || fail "no window titled Orvane Linear Algebra"
  sleep 0.3
  local shot="$work/$theme.png"
  import -window root "$shot"
  [[ $(pixel "$shot" 345 820) == "$panel" ]] || fail "$theme: central panel is $(pixel "$shot" 345 820), expected $panel"
  [[ $(pixel "$shot" 700 3) == "$faint" ]] || fail "$theme: top bar is $(pixel "$shot" 700 3), expected $faint"
  (( $(count_colour "$shot" 70x26+10+8 "$accent") > 20 )) || fail "$theme: no title in $accent on the top bar"
  (( $(count_colour "$shot" 200x40+350+495 "$good") > 20 )) || fail "$theme: no result heading in $good"
  # The figures stand below the answer: scroll the page down to them.
  xdotool mousemove --sync 800 600
  for _ in $(seq 1 10); do xdotool click 5; sleep 0.05; done
  sleep 0.4
  import -window root "$work/$theme-figures.png"
  (( $(count_colour "$work/$theme-figures.png" 900x150+360+660 "$accent") > 10000 )) || fail "$theme: figures not drawn"

  # Idle, the loop sleeps: well under a tenth of the CPU over two seconds.
  if [[ $theme == light ]]; then
    sleep 1
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    sleep 2
    after=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    echo "idle: $((after - before)) clock ticks in 2 s"
    (( after - before <= 20 )) || fail "the idle window used $((after - before)) clock ticks in 2 s"
  fi

  # "About" opens its window, a card over the panels.
  if [[ $theme == light ]]; then
    xdotool mousemove --sync 1277 21 click 1
    sleep 0.5
    import -window root "$work/about.png"
    (( $(count_colour "$work/about.png" 250x80+70+80 '#FFFFFF') > 5000 )) || fail "no About window"
  fi

  # The theme switch is the left one of the two buttons at the right of the top bar.
  xdotool mousemove --sync 1208 21 click 1
  sleep 0.5
  import -window root "$work/$theme-switched.png"
  echo "$theme: $(grep 'first frame' "$work/app.err")"

  close_window_and_wait
  set +e
  wait "$app_pid"
  local status=$?
  set -e
  [[ $status == 0 ]] || fail "$theme: closing the window gave status $status"
}

run_theme light '#F5F4F8' '#EEECF3' '#CE1F5D' '#107A53'
[[ $(pixel "$work/light-switched.png" 345 820) == '#121117' ]] || fail "after the switch the panel is not dark"
(( $(count_colour "$work/light-switched.png" 900x150+360+660 '#FF5C93') > 10000 )) || fail "the figures were not re-drawn dark"
run_theme dark '#121117' '#17161D' '#FF5C93' '#3DD69B'
[[ $(pixel "$work/dark-switched.png" 345 820) == '#F5F4F8' ]] || fail "after the switch the panel is not light"
# Starts the program with these arguments, waits for its line, finds its window.
start_window() {
  local line=$1
  shift
  "$program" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for_line "$line"
  window=$(xdotool search --sync --name '^Orvane Linear Algebra$' | head -1)
  [[ -n "$window" ]] || fail "no window titled Orvane Linear Algebra"
}
close_window() {
  close_window_and_wait
  wait "$app_pid" || fail "closing the window after $1 failed"
}
# Types into the Ask box and taps Enter at once, while the frames after the typing still
# run: pressed and released before the next frame looks, the key must still count.
ask() {
  xdotool mousemove --sync 400 21 click 1
  sleep 0.2
  xdotool type --delay 5 "$1"
  xdotool key --delay 0 Return
}
# Pixels of a region within 10 % of a colour: text drawn in it, edges smoothed.
count_near() {
  convert "$1" -crop "$2" +repage -alpha off -fuzz 10% -fill '#000000' -opaque "$3" -fill '#FFFFFF' \
    +opaque '#000000' -format '%[fx:round((1-mean)*w*h)]' info:
}
bad='#B43A2A'  # the light theme's colour of the not-understood message

# A question typed into the Ask box: the page it is read as, with "Read as:" and its title
# in the accent colour, and the answer's heading.
start_window "first frame"
sleep 1
ask "Find the adjugate of [[1, 2], [3, 4]]."
wait_for_line "answer shown"
sleep 0.3
import -window root "$work/asked.png"
(( $(count_colour "$work/asked.png" 300x30+430+68 '#CE1F5D') > 50 )) || fail "no reading of the question in the accent colour"
(( $(count_colour "$work/asked.png" 200x40+350+615 '#107A53') > 20 )) || fail "no answer heading for the question"
grep 'answer shown' "$work/app.err"
close_window "the question"

# A question nobody reads, asked from a page scrolled down to its figures: the page goes
# back to its top, where the "Not read" card shows the message.
start_window "result shown" --open-example
sleep 0.3
xdotool mousemove --sync 800 600
for _ in $(seq 1 10); do xdotool click 5; sleep 0.05; done
sleep 0.4
import -window root "$work/scrolled.png"
(( $(count_near "$work/scrolled.png" 700x40+370+105 "$bad") < 20 )) || fail "the scrolled page already shows a message"
ask "zebra quantum banana"
wait_for_line "question read"
sleep 0.5
import -window root "$work/not-read.png"
(( $(count_near "$work/not-read.png" 700x40+370+105 "$bad") > 100 )) || fail "no \"Not read\" card at the top of the page"
close_window "the unread question"

# A question of 51,200 characters pasted into the Ask box: the card echoes its first
# 2,000 characters and the message below them is still on the first screen.
start_window "first frame"
sleep 0.5
long=$(printf 'zebra quantum banana %.0s' $(seq 1 2440))
printf '%s' "${long:0:51200}" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
clip_pid=$!
sleep 0.3
xdotool mousemove --sync 400 21 click 1
sleep 0.2
xdotool key --delay 0 ctrl+v
sleep 0.3
xdotool key --delay 0 Return
wait_for_line "question read"
sleep 0.5
import -window root "$work/long-question.png"
kill "$clip_pid" 2>/dev/null || true
(( $(count_near "$work/long-question.png" 900x500+360+60 "$bad") > 100 )) || fail "the message under a long question is not in view"
close_window "the long question"
echo "window smoke test passed"
