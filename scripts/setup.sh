#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds the project.
# Idempotent: a second run installs nothing and rebuilds only what changed.
#   scripts/setup.sh [build-dir [-Dcmake-option... | target...]]
#   (default: build, every target)
# Warnings are errors. The client shows VELMORA_APP_URL when it is set, else
# the local test web application on a port of this build folder's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
options=() targets=()
for argument in "$@"; do
  case $argument in
    -*) options+=("$argument") ;;
    *) targets+=("$argument") ;;
  esac
done

"$root/scripts/install-packages.sh" "$root/scripts/packages.txt"

# The Chromium suite's driver from npm, exactly as its lockfile pins it;
# again only when the lockfile changed since the last install.
suite="$root/tests/chromium"
if ! cmp -s "$suite/package-lock.json" "$suite/node_modules/.installed-lock.json"; then
  (cd "$suite" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$suite/package-lock.json" "$suite/node_modules/.installed-lock.json"
fi

cmake -S "$root" -B "$build" -G Ninja -DVELMORA_WARNINGS_AS_ERRORS=ON \
  -DVELMORA_TEST_WEBAPP=ON -DVELMORA_APP_URL="${VELMORA_APP_URL:-}" "${options[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
