#!/usr/bin/env bash
# Checks that every C and C++ file in the repository follows .clang-format.
# Lists the files that differ and exits non-zero when there is one.
#   scripts/check-format.sh         check
#   scripts/check-format.sh --fix   rewrite the files that differ in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The tracked sources (a fresh clone has no others); outside git, the source
# folders themselves. Templates of generated headers (*.h.in) are left out:
# clang-format would split their @VARIABLE@ placeholders.
patterns=('*.h' '*.c' '*.cc' '*.cpp')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
else
  mapfile -t files < <(find src tools tests bench fuzz -type f \
    \( -name '*.h' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \))
fi

case ${1:-} in
  --fix) exec clang-format -i --style=file "${files[@]}" ;;
  "") ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

# One run over all files; its messages name each file that differs.
status=0
messages=$(clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1 >/dev/null) || status=$?
mapfile -t dirty < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$messages" | sort -u)
if ((${#dirty[@]})); then
  printf '%s\n' "${dirty[@]}"
  echo "check-format: ${#dirty[@]} of ${#files[@]} files differ from .clang-format;" \
       "scripts/check-format.sh --fix rewrites them" >&2
  exit 1
fi
if ((status)); then
  echo "$messages" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
