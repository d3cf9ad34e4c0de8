#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every source file of the ci build, or only the
# files whose path matches the regex given (./run tidy [regex]). Prints the findings; fails if any.
# Needs the ci build's compile commands (./run tidy configures the preset when they are missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
CLANG_TIDY=${CLANG_TIDY:-clang-tidy}
db=build/ci/compile_commands.json
[ -f "$db" ] || { echo "no $db: configure the ci preset first (cmake --preset ci)"; exit 2; }
filter=${1:-.}

# The build's precompiled header is GCC's own format; clang reads the same header as text instead.
work=build/ci/tidy
mkdir -p "$work"
python3 - "$db" "$work/compile_commands.json" "$root" "$filter" >"$work/files" <<'PY'
import json, re, sys
src, dst, root, pattern = sys.argv[1:]
ours = re.compile(r"^%s/(apps|bench|engine|game|kit|tests|tools)/" % re.escape(root))
out, seen = [], set()
for e in json.load(open(src)):
    # A file built into several programs (the tests' main) is checked once.
    if not ours.match(e["file"]) or e["file"] in seen:
        continue
    seen.add(e["file"])
    cmd = re.sub(r"-include \S+/cmake_pch\.hxx", "-include %s/engine/pch.h" % root, e["command"])
    e["command"] = cmd.replace(" -Winvalid-pch", "")
    out.append(e)
    if re.search(pattern, e["file"]):
        print(e["file"])
json.dump(out, open(dst, "w"), indent=1)
PY
count=$(wc -l <"$work/files")
echo "clang-tidy over $count files ($("$CLANG_TIDY" --version | grep -o 'version [0-9.]*'))"
# Each file's findings come out together; a file with findings fails the run.
status=0
xargs -r -P "$(nproc)" -I{} sh -c '"$0" --quiet -p "$1" --extra-arg=-w "$2" 2>/dev/null \
  | grep -v "warnings\? generated" ; exit 0' "$CLANG_TIDY" "$work" {} <"$work/files" >"$work/findings" || status=$?
grep -E '(warning|error):' "$work/findings" >/dev/null && status=1
cat "$work/findings"
if [ "$status" != 0 ]; then
  echo "clang-tidy: findings above ($(grep -cE '(warning|error):' "$work/findings" || true) lines)"
  exit 1
fi
echo "clang-tidy: no findings"
