#!/usr/bin/env bash
# A won level reports its completion to the kit with the number of the level just won (1 for the
# first level), once, after the level start.
set -eu
exe=$1
data=$2
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
"$exe" run --level 0 --solution --data "$data" --profile "$profile" > "$profile/result.json"
grep -q '"result":"win"' "$profile/result.json" || { echo "FAIL: the stored solution did not win"; exit 1; }
log="$profile/kit_events.jsonl"
cat "$log"
completed=$(grep -n '"call":"trackLevelCompleted"' "$log" || true)
[ "$(echo "$completed" | grep -c .)" = 1 ] || { echo "FAIL: expected one trackLevelCompleted"; exit 1; }
echo "$completed" | grep -q '"level":1[,}]' || { echo "FAIL: trackLevelCompleted is not for level 1"; exit 1; }
started=$(grep -n '"call":"trackLevelStarted"' "$log" | head -1 | cut -d: -f1)
[ "${completed%%:*}" -gt "$started" ] || { echo "FAIL: completion reported before the level start"; exit 1; }
echo ok
