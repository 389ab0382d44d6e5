#!/usr/bin/env bash
# The whole self-test without a display: exit status 0, every capability solved and
# explained, no crash, every figure drawn, every formula typeset, and PASS.
# Usage: selftest.sh <program>
set -uo pipefail
program=$1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u ORVANE_SELFTEST_VERBOSE "$program" --selftest)
status=$?
echo "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ $status == 0 ]] || fail "exit status $status"
summary=$(grep '^SUMMARY ' <<<"$out")
for want in 'capabilities=89 ' 'solved=89 ' 'not_answered=0 ' 'crashed=0 ' 'figures_not_drawn=0 ' 'explained=89 ' '=> PASS$'; do
  grep -q -- "$want" <<<"$summary" || fail "the summary lacks '$want'"
done
math=$(grep '^MATH ' <<<"$out")
grep -q ' failed=0$' <<<"$math" || fail "a formula failed: $math"
grep -q ' shown_as_text=0 ' <<<"$math" || fail "a formula is shown as text: $math"
exit 0
