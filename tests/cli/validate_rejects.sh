#!/usr/bin/env bash
# Breaks a copy of the data in the ways a level designer might, and checks that validate names each
# fault and exits 1.
set -u
exe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_fault() {  # <what> <expected text>
  local out rc
  out=$("$exe" validate --data "$work/data" 2>&1)
  rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $1: exit $rc, expected 1 and a line with: $2"
    echo "$out" | head -20
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

fresh() { rm -rf "$work/data"; cp -r "$data" "$work/data"; }

border=$(ls "$data/Levels/Chunked/Border/" | head -n 1)

fresh
printf '{ "name": "Broken", "components": [ ' > "$work/data/Levels/Chunked/Border/$border"
expect_fault "chunk template with malformed JSON" "Levels/Chunked/Border/$border: malformed JSON"

fresh
cat > "$work/data/Levels/Chunked/Border/ZzUnknown.json" <<'JSON'
{ "name": "ZzUnknown", "children": [ { "name": "Wall", "components": [ { "type": "NoSuchComponent" } ] } ] }
JSON
expect_fault "unknown component" "ZzUnknown/Wall: components[0]: unknown component type \"NoSuchComponent\""

fresh
sed -i 's/\\"borders\\":\[\\"\([A-Za-z0-9_]*\)\\"/\\"borders\\":[\\"NoSuchChunk\\"/' "$work/data/Kit/config.json"
expect_fault "levels list naming a missing chunk" "no chunk template \"NoSuchChunk\""

fresh
mkdir -p "$work/data/Solutions"
echo '{ "level": 999, "strokes": [ { "chunk": 0, "points": [[0, 0], [1, 1]] } ] }' > "$work/data/Solutions/999.json"
expect_fault "solution for a level that does not exist" "there is no level 999"

# What the game would choke on: each corruption is named with its file and field.
b1="$work/data/Levels/Chunked/Border/B1.json"
child() {  # appends a child object to B1
  python3 - "$b1" "$1" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
j.setdefault("children", []).append(json.loads(sys.argv[2]))
json.dump(j, open(sys.argv[1], "w"))
PY
}
chunk() {  # sets fields of B1's BorderChunk
  python3 - "$b1" "$1" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
j["components"][0].update(json.loads(sys.argv[2]))
json.dump(j, open(sys.argv[1], "w"))
PY
}
setting() {  # sets a remote game setting to raw JSON
  python3 - "$work/data/Kit/config.json" "$1" "$2" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
j["game_settings"][sys.argv[2]] = json.loads(sys.argv[3])
json.dump(j, open(sys.argv[1], "w"))
PY
}

fresh; echo '{}' > "$b1"
expect_fault "empty chunk" "B1.json: Object: a chunk template needs a BorderChunk component"
fresh; python3 -c "import json,sys; j=json.load(open(sys.argv[1])); j['components']=[]; json.dump(j,open(sys.argv[1],'w'))" "$b1"
expect_fault "chunk without its BorderChunk" "B1.json: B1: a chunk template needs a BorderChunk component"
for v in -5 0 1000; do
  fresh; chunk "{\"linesCount\": $v}"
  expect_fault "linesCount $v" "BorderChunk.linesCount: expected a value from 1 to 100"
done
fresh; chunk '{"ballsTargetMultiplier": -1}'
expect_fault "negative target multiplier" "BorderChunk.ballsTargetMultiplier"
fresh; child '{"name": "G", "components": [{"type": "Body2D", "gravityScale": 1e30}, {"type": "CircleCollider2D", "radius": 1}]}'
expect_fault "gravity scale 1e30" "B1/G: Body2D.gravityScale: expected a value from -1000 to 1000"
fresh; child '{"name": "C", "components": [{"type": "CircleCollider2D", "radius": 1e30}]}'
expect_fault "static circle of radius 1e30" "B1/C: CircleCollider2D.radius"
fresh; child '{"name": "Bx", "components": [{"type": "BoxCollider2D", "size": [0, 0]}]}'
expect_fault "box of no size" "B1/Bx: BoxCollider2D.size: expected each above 0"
fresh; child '{"name": "P", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0]]}]}'
expect_fault "degenerate polygon" "B1/P: PolygonCollider2D.points: the outline has no area"
for v in -1 2147483647; do
  fresh; child "{\"template\": \"Templates/Balls/BigInactiveBall\", \"position\": [0, 30], \"overrides\": {\".\": {\"BigInactiveBall\": {\"ballsAmount\": $v}}}}"
  expect_fault "ballsAmount $v" "BigInactiveBall.ballsAmount: expected a value from 0 to 1000"
done
for v in -1 1e30 '"abc"'; do
  fresh; setting firstStarCoeff "$v"
  expect_fault "firstStarCoeff $v" "config.json: game_settings.firstStarCoeff: expected a"
done
fresh; rm "$work/data/Scenes/Game.json"
expect_fault "missing game scene" "Scenes/Game.json"
fresh; echo '{ "level": 0, "strokes": [ { "chunk": 99, "points": [[0, 0], [1, 1]] } ] }' > "$work/data/Solutions/0.json"
expect_fault "solution stroke for chunk 99" "Solutions/0.json: strokes[0].chunk: level 0 has no chunk 99"
fresh; sed -i 's/"Default",/7,/' "$work/data/Configuration/Physics.json"
expect_fault "broken physics settings" "Configuration/Physics.json: layers[0]: expected a string"
out=$("$exe" validate --data "$work/data" 2>&1)
if grep -q "unknown layer" <<<"$out"; then
  echo "FAIL: broken physics settings: follow-on unknown-layer faults"; failures=$((failures + 1))
fi
fresh; ln -s loopB.json "$work/data/Levels/loopA.json"; ln -s loopA.json "$work/data/Levels/loopB.json"
expect_fault "symlink loop" "Levels/loopA.json: cannot be read"
fresh; mkdir -p "$work/data/Templates/Bomb"
for i in $(seq 0 29); do
  n=$((i + 1))
  if [ "$i" -eq 29 ]; then kids='[]'; else kids="[{\"template\": \"Templates/Bomb/T$n\"}, {\"template\": \"Templates/Bomb/T$n\"}]"; fi
  echo "{\"name\": \"T$i\", \"children\": $kids}" > "$work/data/Templates/Bomb/T$i.json"
done
expect_fault "templates that expand to 2^30 objects" "expands to more than 10000 objects"

exit $((failures > 0))
