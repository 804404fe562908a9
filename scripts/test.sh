#!/usr/bin/env bash
# Sets up the project, builds it and runs every test: unit, conformance,
# end-to-end (the real client under Xvfb, and the page contract in Chromium),
# a short fuzz run of every target, the Windows program under Wine, and both
# packages. Exits non-zero on any
# failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" -LE e2e
ctest --output-on-failure -L e2e

# --- Fuzz smoke: every libFuzzer target builds with ASan + UBSan and runs for
# --- 10 s from its seeds (scripts/fuzz-campaign.sh runs the long campaign).
"$root/scripts/fuzz.sh" 10

# --- Windows stage: velmora.exe cross-built, its resources, its tests under Wine
"$root/scripts/test-windows.sh"

# --- Packages: the Debian package and the Windows installer, made and checked
# --- (scripts/test-packages.sh); installs and removes the Debian package here.
"$root/scripts/test-packages.sh" "$root/build" "$root/build-win"
# --- End of packages.
