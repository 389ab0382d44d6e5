#!/usr/bin/env bash
# The window closed while its first computation and the warm-up still run: the program
# opens a slow capability under Xvfb, the window is closed soon after it appears, and the
# program must end on its own with status 0 and without a sanitizer report, however far
# its worker threads have come.
# Usage: close_early.sh <program> <close tool> <work dir>
set -euo pipefail
source "$(dirname "$0")/../xvfb_window_test.sh"

start_x_server 160

# Seconds after the window appears: while the computation starts, while it draws its
# figures, and around the time it is done. The delay is when the test closes the window,
# not a wait for the window to get anywhere.
for delay in 0 0.3 0.8; do
  start_program "close-$delay" --open linear_algebra/low_rank_approximation
  wait_for_window
  sleep "$delay"
  # The program waits a bounded time for its workers, then ends whatever they do.
  close_window "closed $delay s after it appeared" 15
  if grep -qE 'Sanitizer|runtime error:' "$app_err"; then
    fail "closed $delay s after it appeared, the program reported the error below"
  fi
  echo "closed $delay s after the window appeared: status 0, nothing reported"
done
echo "close-early test passed"
