#!/usr/bin/env bash
# Every shipped level's stored solution wins, played side by side (run --all --jobs), the lines in
# level order; and no level ever has more than the budget of small balls alive at once (a phone's
# browser has about 4 ms of a frame for physics: see "Budget" in docs/levels.md).
set -u
exe=$1
data=$2
budget=600
out=$("$exe" run --all --solution --jobs 0 --data "$data")
rc=$?
echo "$out"
[ $rc -eq 0 ] || { echo "FAIL: not every level was won (exit $rc)"; exit 1; }
expected=0
while IFS= read -r line; do
  level=$(sed -n 's/.*"level":\([0-9]*\).*/\1/p' <<<"$line")
  peak=$(sed -n 's/.*"peakBalls":\([0-9]*\).*/\1/p' <<<"$line")
  [ "$level" = "$expected" ] || { echo "FAIL: level $level came where level $expected was due"; exit 1; }
  [ -n "$peak" ] || { echo "FAIL: level $level reports no peakBalls"; exit 1; }
  [ "$peak" -lt "$budget" ] || { echo "FAIL: level $level has $peak small balls alive at once (budget: under $budget)"; exit 1; }
  expected=$((expected + 1))
done <<<"$out"
[ $expected -gt 0 ] || { echo "FAIL: no level was played"; exit 1; }
echo "ok: $expected levels won, each under $budget balls at once"
