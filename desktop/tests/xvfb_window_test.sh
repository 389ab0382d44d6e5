# What the window tests under Xvfb share. Each test is called as
#   <test>.sh <program> <close tool> <work dir>
# and sources this file first: it reads those arguments and empties the work dir.

program=$1
close_tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

# The system's X and OpenGL libraries keep memory until exit; that is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() { echo "FAIL: $*" >&2; exit 1; }

# run_under_xvfb <first display number> "$0" "$@": runs the test again inside an X
# server of its own, unless it already runs in one. Each window test looks for a free
# display from a number of its own: two servers started at once on one number race for
# it, and the loser can take the winner down. -noreset: the server must not reset when
# one program of the test closes its last connection, or the next program can find it
# mid-reset and fail to open the display.
run_under_xvfb() {
  local first=$1
  shift
  if [[ -z "${OV_XVFB_INNER:-}" ]]; then
    exec env OV_XVFB_INNER=1 xvfb-run -n "$first" -a -s "-screen 0 1400x900x24 -nolisten tcp -noreset" "$@"
  fi
}

# How many pixels of a region of a screenshot have exactly one colour.
count_colour() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -c "$3" || true; }

# close_window_and_wait [tries]: closes $window as a user would, then waits up to tries
# times 0.05 s (600 by default) for the program $app_pid to end.
close_window_and_wait() {
  "$close_tool" "$window"
  for _ in $(seq 1 "${1:-600}"); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
}
