#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the program's own
# sources as a build folder compiles them (its compile_commands.json): the
# translation units under src/ and tools/ and the project headers they
# include. Tests, benchmarks and fuzz targets are left out to
# keep CI short (each translation unit costs clang-tidy some 10-20 s of CPU);
# --all takes them too. The path-sensitive static analyser (clang-analyzer-*)
# doubles the run time, so CI leaves it out; --deep runs it too (it found
# nothing in the program's sources when it was last run). Generated sources and headers in the build folder and
# system headers are left out. Prints each finding once and a count per
# check; exits non-zero when there is a finding. The build folder must be
# built (generated headers).
# --windows lints the Windows backend (src/platform/win32/) as a mingw-w64
# build folder compiles it, telling clang the target and the cross
# compiler's C++ library and system headers, which it does not find by
# itself (GCC's own intrinsics headers stay out: clang has its own).
#   scripts/lint.sh [build-dir] [--all] [--deep] [--fix] [--windows]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if (($#)) && [[ $1 != --* ]]; then
  build=$(cd "$1" && pwd)
  shift
fi
fix=()
checks=(-checks=-clang-analyzer-*)
units="^$root/(src|tools)/"
target=()
for option in "$@"; do
  case $option in
    --fix) fix=(-fix) ;;
    --all) units="^$root/(src|tools|tests|bench|fuzz)/" ;;
    --deep) checks=() ;;
    --windows)
      units="^$root/src/platform/win32/"
      cross=x86_64-w64-mingw32-g++-posix
      target=(-extra-arg=--target=x86_64-w64-mingw32)
      while read -r folder; do
        target+=("-extra-arg=-isystem$folder")
      done < <(echo | "$cross" -xc++ -E -v - 2>&1 |
        sed -n '/^#include <...> search starts here:/,/^End of search list./p' |
        grep -E '/c\+\+|/x86_64-w64-mingw32/include$')
      ;;
    *) echo "usage: $0 [build-dir] [--all] [--deep] [--fix] [--windows]" >&2; exit 2 ;;
  esac
done
if [[ ! -f $build/compile_commands.json ]]; then
  echo "lint: $build/compile_commands.json is missing; configure and build $build first" >&2
  exit 2
fi

ours="^$root/(src|tools|tests|bench|fuzz)/"
log=$build/clang-tidy.log
status=0
# The build's flags are GCC's, which clang need not know all of.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -header-filter "$ours" "${checks[@]}" \
  -extra-arg=-Wno-unknown-warning-option "${target[@]}" \
  -clang-apply-replacements-binary clang-apply-replacements-14 "${fix[@]}" "$units" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?

# A header's finding is reported once per source that includes it.
findings=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .*\[[A-Za-z0-9.,-]+\]$' "$log" | sort -u || true)
if [[ -n $findings ]]; then
  echo "$findings"
  echo "lint: findings by check:"
  sed -E 's/.*\[([A-Za-z0-9.,-]+)\]$/\1/' <<<"$findings" | sort | uniq -c | sort -rn
  echo "lint: $(wc -l <<<"$findings") findings" >&2
  exit 1
fi
if ((status)); then
  cat "$log" >&2
  echo "lint: clang-tidy failed (log: $log)" >&2
  exit 1
fi
echo "lint: no findings"
