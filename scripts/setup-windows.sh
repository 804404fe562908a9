#!/usr/bin/env bash
# The Windows build: installs the cross toolchain, Wine and icoutils,
# cross-builds the third-party libraries into <build-dir>/third-party, then
# configures and builds velmora.exe and its tests. Idempotent: a second run
# installs and cross-builds nothing and rebuilds only what changed.
#   scripts/setup-windows.sh [build-dir [target...]]   (default: build-win,
#                                                     every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
targets=("${@:2}")

# The build machine's copies of the build-time tools need the native list too.
"$root/scripts/install-packages.sh" "$root/scripts/packages.txt" "$root/scripts/packages-windows.txt"
"$root/scripts/windows-third-party.sh" "$build/third-party"

cmake -S "$root" -B "$build" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DVELMORA_WARNINGS_AS_ERRORS=ON -DVELMORA_TEST_WEBAPP=ON -DVELMORA_APP_URL="${VELMORA_APP_URL:-}" \
  >/dev/null
cmake --build "$build" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
