#!/usr/bin/env bash
# A run recorded as a replay plays back to the same result, ball for ball and frame for frame.
set -eu
exe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" run --level 0 --solution --data "$data" --record-replay "$work/level0.replay" > "$work/first.json" || true
"$exe" run --replay "$work/level0.replay" --data "$data" > "$work/second.json" || true
# Wall-clock figures differ from run to run; everything else must repeat.
strip() { sed -E 's/"(wallSeconds|worstStepMs)":[0-9.e+-]+,?//g' "$1"; }
echo "recorded: $(cat "$work/first.json")"
echo "replayed: $(cat "$work/second.json")"
[ -s "$work/first.json" ] || { echo "FAIL: no result from the recorded run"; exit 1; }
grep -q '"result":"win"' "$work/first.json" || { echo "FAIL: the stored solution did not win"; exit 1; }
[ "$(strip "$work/first.json")" = "$(strip "$work/second.json")" ] || { echo "FAIL: the replay ended differently"; exit 1; }
echo ok
