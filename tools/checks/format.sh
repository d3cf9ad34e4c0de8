#!/usr/bin/env bash
# Checks every C++ file of the tree against the repository's .clang-format and names the files
# that differ. With --fix it rewrites them in place instead (./run format).
set -euo pipefail
cd "$(dirname "$0")/../.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
fix=0
[ "${1:-}" = "--fix" ] && fix=1

folders=(apps bench engine game kit tests tools)
list_files() {
  # Tracked and new files alike, without what .gitignore leaves out; a plain walk outside git.
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "${folders[@]}" |
      grep -zE '\.(h|hpp|cpp|cc)$' || true
  else
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0
  fi
}

if [ "$fix" = 1 ]; then
  list_files | xargs -0 -r -n 32 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# One line per file that clang-format would change.
differ=$(list_files | xargs -0 -r -n 32 -P "$(nproc)" sh -c '
  for f; do [ -f "$f" ] || continue; "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$CLANG_FORMAT" | sort)
if [ -n "$differ" ]; then
  echo "these files differ from .clang-format ($("$CLANG_FORMAT" --version | head -1)):"
  echo "$differ" | sed 's/^/  /'
  echo "fix them with: ./run format"
  exit 1
fi
echo "format check: every file matches .clang-format"
