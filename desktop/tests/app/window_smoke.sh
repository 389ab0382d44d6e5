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
# The program writes a line once the frame that shows what it reports has been drawn
# and swapped; each screenshot after an action is taken again until its check holds.
# Usage: window_smoke.sh <window program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"

# No display: the error line and status 1.
status=0
bounded env -u DISPLAY "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
[[ $status == 1 ]] || fail "without a display the exit status is $status, expected 1"
grep -q '^Orvane could not open its window: ' "$work/nodisplay.err" || fail "no window error line: $(cat "$work/nodisplay.err")"

start_x_server 120

# The colour of one pixel as #RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
# Pixels of a region within 10 % of a colour: text drawn in it, edges smoothed.
count_near() {
  convert "$1" -crop "$2" +repage -alpha off -fuzz 10% -fill '#000000' -opaque "$3" -fill '#FFFFFF' \
    +opaque '#000000' -format '%[fx:round((1-mean)*w*h)]' info:
}
bad='#B43A2A'  # the light theme's colour of the not-understood message

# start_window <name> <line> <argument>...: starts the program, waits for its line and
# finds its window.
start_window() {
  local name=$1 line=$2
  shift 2
  start_program "$name" "$@"
  wait_for_line "$line"
  wait_for_window
}
# Scrolls the page under the pointer down to the figures below the answer.
scroll_down() {
  bounded xdotool mousemove 800 600 || fail "the pointer could not be moved"
  bounded xdotool click --repeat 10 --delay 50 5 || fail "the page could not be scrolled"
}
# click <x> <y>: a click of the left button.
click() { bounded xdotool mousemove "$1" "$2" click 1 || fail "no click at $1, $2"; }
# Clicks into the Ask box and waits until the field is in edit.
click_ask_box() {
  click 400 21
  wait_for_line "text field active"
}
# Types into the Ask box and taps Enter at once, while the frames after the typing still
# run: pressed and released before the next frame looks, the key must still count.
ask() {
  click_ask_box
  bounded xdotool type --delay 5 "$1" || fail "the question could not be typed"
  bounded xdotool key --delay 0 Return || fail "Enter could not be pressed"
}

# The checks on a screenshot, for see: each sets why to what it found when it fails.
# The capability page of a theme: the panel, the top bar with its title, the result's heading.
page_shown() {
  local shot=$1 theme=$2 panel=$3 faint=$4 accent=$5 good=$6 at
  at=$(pixel "$shot" 345 820)
  [[ $at == "$panel" ]] || { why="$theme: central panel is $at, expected $panel"; return 1; }
  at=$(pixel "$shot" 700 3)
  [[ $at == "$faint" ]] || { why="$theme: top bar is $at, expected $faint"; return 1; }
  (($(count_colour "$shot" 70x26+10+8 "$accent") > 20)) || { why="$theme: no title in $accent on the top bar"; return 1; }
  (($(count_colour "$shot" 200x40+350+495 "$good") > 20)) || { why="$theme: no result heading in $good"; return 1; }
}
# figures_shown <shot> <what> <accent>: the figures, scrolled into view, in the accent colour.
figures_shown() {
  (($(count_colour "$1" 900x150+360+660 "$3") > 10000)) || { why="$2: no figures drawn in $3"; return 1; }
}
panel_is() {
  local at
  at=$(pixel "$1" 345 820)
  [[ $at == "$3" ]] || { why="$2: the central panel is $at, expected $3"; return 1; }
}
about_shown() {
  (($(count_colour "$1" 250x80+70+80 '#FFFFFF') > 5000)) || { why="no About window"; return 1; }
}
# switched_to <shot> <what> <panel> <accent>: the page redrawn in the other theme, its
# figures drawn again in that theme's accent.
switched_to() { panel_is "$1" "$2" "$3" && figures_shown "$1" "$2" "$4"; }

# Idle, the loop sleeps: well under a tenth of the CPU over two seconds. What a click or
# scroll started (a few frames, a redraw) may still be finishing: the window has up to
# five spans of two seconds to show one that idle.
idle_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
check_idle() {
  local before after _
  for _ in {1..5}; do
    program_running
    before=$(idle_ticks)
    sleep 2
    after=$(idle_ticks)
    echo "idle: $((after - before)) clock ticks in 2 s"
    ((after - before <= 20)) && return 0
  done
  fail "the idle window used more than 20 clock ticks in each of five spans of 2 s"
}

# run_theme <theme> <panel> <faint> <accent> <good> <other panel> <other accent>
run_theme() {
  local theme=$1 panel=$2 faint=$3 accent=$4 good=$5 other_panel=$6 other_accent=$7
  start_window "$theme" "result shown: SOLVED with 2 figures" --theme "$theme" --open-example
  see 30 "$work/$theme.png" page_shown "$theme" "$panel" "$faint" "$accent" "$good"
  # The figures stand below the answer: scroll the page down to them.
  scroll_down
  see 30 "$work/$theme-figures.png" figures_shown "$theme" "$accent"

  if [[ $theme == light ]]; then
    check_idle
    # "About" opens its window, a card over the panels.
    click 1277 21
    see 30 "$work/about.png" about_shown
  fi

  # The theme switch is the left one of the two buttons at the right of the top bar.
  click 1208 21
  see 30 "$work/$theme-switched.png" switched_to "after the switch from $theme" "$other_panel" "$other_accent"
  echo "$theme: $(grep 'first frame' "$app_err")"
  close_window "$theme"
}

run_theme light '#F5F4F8' '#EEECF3' '#CE1F5D' '#107A53' '#121117' '#FF5C93'
run_theme dark '#121117' '#17161D' '#FF5C93' '#3DD69B' '#F5F4F8' '#CE1F5D'

# A question typed into the Ask box: the page it is read as, with "Read as:" and its title
# in the accent colour, and the answer's heading.
question_answered() {
  (($(count_colour "$1" 300x30+430+68 '#CE1F5D') > 50)) || { why="no reading of the question in the accent colour"; return 1; }
  (($(count_colour "$1" 200x40+350+615 '#107A53') > 20)) || { why="no answer heading for the question"; return 1; }
}
start_window asked "first frame"
ask "Find the adjugate of [[1, 2], [3, 4]]."
wait_for_line "answer shown"
see 30 "$work/asked.png" question_answered
grep 'answer shown' "$app_err"
close_window "the question"

# A question nobody reads, asked from a page scrolled down to its figures: the page goes
# back to its top, where the "Not read" card shows the message.
not_read_card() {
  (($(count_near "$1" 700x40+370+105 "$bad") > 100)) || { why="no \"Not read\" card at the top of the page"; return 1; }
}
start_window scrolled "result shown" --open-example
scroll_down
see 30 "$work/scrolled.png" figures_shown "the scrolled page" '#CE1F5D'
(($(count_near "$work/scrolled.png" 700x40+370+105 "$bad") < 20)) || fail "the scrolled page already shows a message"
ask "zebra quantum banana"
wait_for_line "question read"
see 30 "$work/not-read.png" not_read_card
close_window "the unread question"

# A question of 51,200 characters pasted into the Ask box: the card echoes its first
# 2,000 characters and the message below them is still on the first screen.
long_message_in_view() {
  (($(count_near "$1" 900x500+360+60 "$bad") > 100)) || { why="the message under a long question is not in view"; return 1; }
}
clipboard_holds() { [[ $(bounded xclip -o -selection clipboard 2>/dev/null | wc -c) == "$1" ]]; }
start_window long "first frame"
long=$(printf 'zebra quantum banana %.0s' $(seq 1 2440))
printf '%s' "${long:0:51200}" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
clip_pid=$!
started+=("$clip_pid")
poll 30 "the long question never reached the clipboard" clipboard_holds 51200
click_ask_box
bounded xdotool key --delay 0 ctrl+v || fail "Ctrl+V could not be pressed"
bounded xdotool key --delay 0 Return || fail "Enter could not be pressed"
wait_for_line "question read"
see 30 "$work/long-question.png" long_message_in_view
end_process "$clip_pid"
close_window "the long question"
echo "window smoke test passed"
