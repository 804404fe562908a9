#!/usr/bin/env bash
# Installs the missing Debian packages, configures and builds the project.
# Idempotent: a second run installs nothing and rebuilds only what changed.
#   scripts/setup.sh [build-dir [cmake-option...]]   (default: build)
# Warnings are errors. The client shows VELMORA_APP_URL when it is set, else
# the local test web application on a port of this build folder's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/packages.txt" | sed '/^\s*$/d')
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DVELMORA_WARNINGS_AS_ERRORS=ON \
  -DVELMORA_TEST_WEBAPP=ON -DVELMORA_APP_URL="${VELMORA_APP_URL:-}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
