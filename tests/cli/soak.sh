#!/usr/bin/env bash
# Every level's stored solution with one seed: no ball ends inside a wall and (with "lost") none
# leaves the level's hull. Whether each seed still wins is the level script's business
# (tools/levels/check_levels.py); here only lost balls count. Run once per seed by CTest.
set -u
exe=$1
data=$2
seed=$3
what=${4:-walls}
out=$("$exe" run --all --solution --seed "$seed" --data "$data" 2>&1)
rc=$?
echo "$out" | grep '^{' | python3 -c '
import json, sys
what, seed, rc = sys.argv[1], sys.argv[2], int(sys.argv[3])
bad = 0
for line in sys.stdin:
    j = json.loads(line)
    faults = []
    if j["ballsInWalls"]:
        faults.append("%d balls inside a wall" % j["ballsInWalls"])
    if what == "lost" and j["ballsOutside"]:
        faults.append("%d balls left the level" % j["ballsOutside"])
    if faults:
        bad += 1
        print("FAIL: seed %s level %d (%s): %s" % (seed, j["level"], j["result"], ", ".join(faults)))
if rc not in (0, 1):
    print("FAIL: seed %s: the run ended with exit %d" % (seed, rc))
sys.exit(1 if bad or rc not in (0, 1) else 0)
' "$what" "$seed" "$rc"
