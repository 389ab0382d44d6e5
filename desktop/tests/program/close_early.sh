#!/usr/bin/env bash
# The window closed while its first computation and the warm-up still run: the program
# opens a slow capability under Xvfb, the window is closed soon after it appears, and the
# program must end on its own with status 0 and without a sanitizer report, however far
# its worker threads have come.
# Usage: close_early.sh <program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"

run_under_xvfb 160 "$0" "$@"

# Seconds after the window appears: while the computation starts, while it draws its
# figures, and around the time it is done.
for delay in 0 0.3 0.8; do
  err="$work/close-$delay.err"
  "$program" --open linear_algebra/low_rank_approximation >"$work/close-$delay.out" 2>"$err" &
  app_pid=$!
  window=""
  for _ in $(seq 1 400); do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat "$err")"
    window=$(xdotool search --name '^Orvane Linear Algebra$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  [[ -n "$window" ]] || fail "no window titled Orvane Linear Algebra"
  sleep "$delay"
  # The program waits a bounded time for its workers, then ends whatever they do.
  close_window_and_wait 300
  if kill -0 "$app_pid" 2>/dev/null; then
    kill -9 "$app_pid"
    fail "closed $delay s after it appeared, the program had not ended 15 s later"
  fi
  set +e
  wait "$app_pid"
  status=$?
  set -e
  [[ $status == 0 ]] || fail "closed $delay s after it appeared, the program ended with status $status: $(cat "$err")"
  if grep -qE 'Sanitizer|runtime error:' "$err"; then
    cat "$err" >&2
    fail "closed $delay s after it appeared, the program reported the error above"
  fi
  echo "closed $delay s after the window appeared: status 0, nothing reported"
done
echo "close-early test passed"
