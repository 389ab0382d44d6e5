#!/usr/bin/env bash
# The program's one-shot commands, run as a user would: the printed line, nothing else
# on standard output or standard error, and the exit status.
# Usage: command_line.sh <program>
set -uo pipefail
program=$1
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
version='Orvane Linear Algebra 1.2.0 (model linear_algebra)'
usage='usage: orvane-linear-algebra [--open <model>/<capability>] [--theme dark|light] [--ask "question"] | --selftest | --version'

expect() {  # expect <stdout> <args...>
  local want=$1
  shift
  local out err status
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" 2>"$errors")
  status=$?
  err=$(cat "$errors")
  if [[ $status != 0 || "$out" != "$want" || -n "$err" ]]; then
    echo "FAIL: $* -> status $status, stdout [$out], stderr [$err]; expected [$want]" >&2
    failures=$((failures + 1))
  fi
}

expect "$version" --version
expect "$version" -V
expect "$version" --help --version
expect "$version" --ask --version
expect "$usage" --help
expect "$usage" --selftest -h
expect "$usage" --open -h

# Without a display and without a command, the window cannot open: its error and 1.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --theme dark 2>&1 >/dev/null)
status=$?
if [[ $status != 1 || "$err" != "Orvane could not open its window: "* ]]; then
  echo "FAIL: no display -> status $status, stderr [$err]" >&2
  failures=$((failures + 1))
fi
exit $((failures > 0))
