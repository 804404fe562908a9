#!/usr/bin/env bash
# Sets up, builds and tests the Windows program: velmora.exe cross-built with
# mingw-w64, its resources, its tests under Wine, and clang-tidy over the
# Windows backend. Exits non-zero on any failure, after running every part.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-windows.sh" "$root/build-win"
cd "$root/build-win"
status=0
ctest --output-on-failure -j "$(nproc)" -LE e2e || status=1
ctest --output-on-failure -L e2e || status=1
"$root/scripts/lint.sh" "$root/build-win" --windows || status=1
exit $status
