#!/usr/bin/env bash
# Sets up, builds and tests the Windows program: velmora.exe cross-built with
# mingw-w64, its resources, and its tests under Wine. Exits non-zero on any
# failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-windows.sh" "$root/build-win"
cd "$root/build-win"
ctest --output-on-failure -j "$(nproc)" -LE e2e
ctest --output-on-failure -L e2e
