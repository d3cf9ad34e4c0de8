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

exit $((failures > 0))
