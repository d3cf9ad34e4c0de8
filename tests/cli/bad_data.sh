#!/usr/bin/env bash
# Bad data and bad level numbers end a run with 2 (bad usage or data) and a message that names the
# fault; options given before the subcommand count for it; stale temporary folders are cleaned.
set -u
exe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # <what> <expected exit> <expected text> <command...>
  local what=$1 want=$2 text=$3 out rc
  shift 3
  out=$("$@" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $what: exit $rc (expected $want) and a line with: $text"
    echo "$out" | tail -5
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
fresh() { rm -rf "$work/data"; cp -r "$data" "$work/data"; }

fresh
head -c 300 "$data/Kit/config.json" > "$work/data/Kit/config.json"
check "truncated config.json" 2 "Kit/config.json" "$exe" run --level 0 --solution --data "$work/data"
fresh
rm "$work/data/Scenes/Game.json"
check "missing Game scene" 2 "Scenes/Game.json" "$exe" run --level 0 --solution --data "$work/data"
check "render on a missing Game scene" 2 "Scenes/Game.json" "$exe" render --level 0 --out "$work/x.png" --data "$work/data"
# The top-level --data reaches the subcommand.
check "top-level --data for validate" 1 "Scenes/Game.json" "$exe" --data "$work/data" validate
check "validate of a folder that is not there" 2 "no such folder" "$exe" validate --data "$work/none"
for level in -1 2147483647 1000000 abc 3.5; do
  check "--level $level" 2 "--level" "$exe" run --level "$level" --solution --data "$data"
done

# Folders of killed runs go at the next start: a dead owner's and an old unnamed one; a live
# owner's and a fresh unnamed one stay.
mkdir -p "$work/tmp/cupfall-run-999999999-1" "$work/tmp/cupfall-run-$$-2" "$work/tmp/cupfall-run-12345" \
  "$work/tmp/cupfall-run-67890" "$work/tmp/other-999999999-1"
touch -d '3 days ago' "$work/tmp/cupfall-run-12345"
TMPDIR="$work/tmp" "$exe" run --level 0 --solution --data "$data" > /dev/null
left=$(cd "$work/tmp" && ls | sort | tr '\n' ' ')
# Both lists sorted alike: where this script's own number sorts depends on its process id.
expected=$(printf '%s\n' "cupfall-run-$$-2" cupfall-run-67890 other-999999999-1 | sort | tr '\n' ' ')
if [ "$left" != "$expected" ]; then
  echo "FAIL: stale temporary folders: left $left"
  failures=$((failures + 1))
else
  echo "ok: stale temporary folders removed, live ones kept"
fi
exit $((failures > 0))
