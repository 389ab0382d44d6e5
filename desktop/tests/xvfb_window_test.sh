# What the window tests under Xvfb share. Each test is called as
#   <test>.sh <program> <close tool> <work dir>
# and sources this file first: it reads those arguments, empties the work dir, and from
# then on ends every process the test starts in the background (the X server, the
# program, a clipboard owner) when the test ends, passed or failed.
#
# No check waits a fixed time for the window to get somewhere: the test waits for the
# program's line, its window or its exit, and a screenshot is taken again until its check
# holds. Every wait has a deadline, and so has every call that talks to the X server, so
# that a failing test ends with a message instead of hanging until CTest kills it.

program=$1
close_tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

# The system's X and OpenGL libraries keep memory until exit; that is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Fails the test; what the program under test wrote on standard error follows the reason.
fail() {
  echo "FAIL: $*" >&2
  if [[ -s ${app_err:-} ]]; then
    echo "The program's standard error:" >&2
    cat "$app_err" >&2
  fi
  exit 1
}

# The processes started in the background, oldest first, and the ones that have ended
# taken out: each is ended by its id when the test ends, the newest first, so that the X
# server goes last. The program under test is app_pid, its standard error app_err.
started=()
app_pid=""
app_err=/dev/null
forget() {
  local kept=() pid
  for pid in "${started[@]}"; do [[ $pid == "$1" ]] || kept+=("$pid"); done
  started=("${kept[@]}")
}
# end_process <pid>: asks a process to end, and kills it when it has not within 2 s.
end_process() {
  kill "$1" 2>/dev/null || return 0
  local _
  for _ in {1..40}; do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  forget "$1"
}
end_started() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; --i)); do end_process "${started[i]}"; done
}
trap end_started EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Microseconds on the clock, and whether a deadline made by deadline_in <seconds> has passed.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
deadline_in() { echo $(($(now_us) + $1 * 1000000)); }
past() { (($(now_us) >= $1)); }

# Runs a command that talks to the X server, ending it after 30 s.
bounded() { timeout -k 5 30 "$@"; }
# The pointer is moved without xdotool's --sync, which waits its full 15 s when the pointer
# is already in place. None is needed: the server takes a client's requests in order, so
# the window sees a click or a scroll where the pointer was moved before it.

# Fails when the program under test has ended.
program_running() {
  [[ -z $app_pid ]] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
}

# poll <seconds> <what> <command...>: runs the command every 0.1 s until it succeeds, while
# the program under test runs. Fails with "<what>" once the seconds have passed.
poll() {
  local seconds=$1 what=$2
  shift 2
  local deadline
  deadline=$(deadline_in "$seconds")
  until "$@"; do
    program_running
    past "$deadline" && fail "$what (waited $seconds s)"
    sleep 0.1
  done
}

# start_x_server <first display number>: starts an X server of the test's own on the first
# display from that number that no other server holds, and waits until it takes clients
# (-displayfd: it writes the number then). Each window test starts from a number of its
# own, so that tests run side by side seldom try the same one; when they do, the server's
# lock file gives the display to one, and the other ends at once and the next number is
# tried. -noreset: the server must not reset when one program of the test closes its last
# connection, or the next program can find it mid-reset and fail to open the display.
start_x_server() {
  local n pid deadline ready
  for ((n = $1; n < $1 + 20; ++n)); do
    ready="$work/xvfb-$n.ready"
    : >"$ready"
    Xvfb ":$n" -screen 0 1400x900x24 -nolisten tcp -noreset -displayfd 3 3>"$ready" 2>"$work/xvfb-$n.log" &
    pid=$!
    started+=("$pid")
    deadline=$(deadline_in 30)
    while [[ ! -s $ready ]] && kill -0 "$pid" 2>/dev/null; do
      past "$deadline" && fail "the X server on :$n did not take clients within 30 s: $(cat "$work/xvfb-$n.log")"
      sleep 0.05
    done
    if [[ -s $ready ]]; then
      export DISPLAY=":$n"
      return 0
    fi
    wait "$pid" 2>/dev/null || true
    forget "$pid"
  done
  fail "no X server could start on a display from :$1 to :$(($1 + 19))"
}

# start_program <name> <argument>...: starts the program under test in the background,
# its output in <name>.out and <name>.err in the work dir.
start_program() {
  local name=$1
  shift
  app_err="$work/$name.err"
  "$program" "$@" >"$work/$name.out" 2>"$app_err" &
  app_pid=$!
  started+=("$app_pid")
}

# wait_for_line <text> [count]: waits until the program has written the line the count of
# times (once by default).
has_line() { (($(grep -c -- "$1" "$app_err" || true) >= $2)); }
wait_for_line() { poll 60 "no line \"$1\" from the program" has_line "$1" "${2:-1}"; }

# wait_for_window: waits for the program's window, found by its title; sets window.
find_window() {
  window=$(bounded xdotool search --name '^Orvane Linear Algebra$' 2>/dev/null | head -1 || true)
  [[ -n $window ]]
}
wait_for_window() { poll 60 "no window titled Orvane Linear Algebra" find_window; }

# see <seconds> <screenshot> <check> [argument]...: takes a screenshot of the screen into
# the file until `<check> <screenshot> [argument]...` holds. A check that does not hold
# sets why to what it saw; the test fails with that once the seconds have passed.
why=""
see() {
  local seconds=$1 shot=$2 check=$3
  shift 3
  local deadline
  deadline=$(deadline_in "$seconds")
  while :; do
    bounded import -window root "$shot" || fail "no screenshot could be taken"
    "$check" "$shot" "$@" && return 0
    program_running
    past "$deadline" && fail "$why (screenshots for $seconds s)"
    sleep 0.2
  done
}

# How many pixels of a region of a screenshot have exactly one colour.
count_colour() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -c "$3" || true; }

# close_window <what> [seconds]: closes $window as a user would and waits up to the
# seconds (30 by default) for the program to end with status 0.
close_window() {
  local what=$1 seconds=${2:-30}
  bounded "$close_tool" "$window" || fail "$what: the window could not be asked to close"
  local deadline
  deadline=$(deadline_in "$seconds")
  while kill -0 "$app_pid" 2>/dev/null; do
    past "$deadline" && fail "$what: the program had not ended $seconds s after its window was closed"
    sleep 0.05
  done
  local status=0
  wait "$app_pid" || status=$?
  forget "$app_pid"
  app_pid=""
  [[ $status == 0 ]] || fail "$what: closing the window gave status $status"
}
