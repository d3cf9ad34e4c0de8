#!/usr/bin/env bash
# Bad usage and bad input files exit with 2 and say why.
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect2() {
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  if [ "$rc" -ne 2 ]; then echo "FAIL: exit $rc for: $*"; echo "$out" | head -5; failures=$((failures + 1)); else echo "ok: $*"; fi
}
expect2 "$exe" run
expect2 "$exe" run --level 0
expect2 "$exe" run --level 0 --solution --replay x
expect2 "$exe" run --bogus
echo '{"version": 1, "level": 0, "screen": [540, 960], "events": [[5, 7, 1, 1]]}' > "$work/bad.replay"
expect2 "$exe" run --replay "$work/bad.replay"
expect2 "$exe" run --replay "$work/missing.replay"
expect2 "$exe" render --level 0 --out "$work/x.png" --size 12x34x
exit $((failures > 0))
