#!/usr/bin/env bash
# Leaves the client for the given minutes (default 30) on a page that reloads
# or navigates every second, at the lowest CPU priority, and checks that the
# host's memory, descriptors, threads and web processes do not grow
# (bench/longrun/long_run.py).
#
#   scripts/long-run.sh [minutes] [client]   (client: build/src/app/velmora)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
client=${2:-$root/build/src/app/velmora}
export VELMORA_APP_URL=${VELMORA_APP_URL:-$(sed -n 's/^VELMORA_APP_URL:STRING=//p' \
  "$(dirname "$client")/../../CMakeCache.txt" 2>/dev/null || true)}
exec nice -n 19 python3 "$root/bench/longrun/long_run.py" --client "$client" --minutes "$minutes"
