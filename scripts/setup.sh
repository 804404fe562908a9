#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds the project.
# Idempotent: a second run installs nothing and rebuilds only what changed.
#   scripts/setup.sh [build-dir [target...]]   (default: build, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
targets=("${@:2}")
app_url=${VELMORA_APP_URL:-https://localhost:47443/}

"$root/scripts/install-packages.sh" "$root/scripts/packages.txt"

# The Chromium suite's driver from npm, exactly as its lockfile pins it;
# again only when the lockfile changed since the last install.
suite="$root/tests/chromium"
if ! cmp -s "$suite/package-lock.json" "$suite/node_modules/.installed-lock.json"; then
  (cd "$suite" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$suite/package-lock.json" "$suite/node_modules/.installed-lock.json"
fi

cmake -S "$root" -B "$build" -G Ninja -DVELMORA_APP_URL="$app_url" >/dev/null
cmake --build "$build" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
