#!/usr/bin/env bash
# Kills the client with SIGKILL while its page writes localStorage, IndexedDB
# and a cookie, restarts it on the same profile, and checks what the profile
# kept; 20 rounds by default (tests/e2e/kill_rounds.py says what is checked).
#
#   scripts/kill-restart.sh [rounds] [client]   (client: build/src/app/velmora)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-20}
client=${2:-$root/build/src/app/velmora}
export VELMORA_APP_URL=${VELMORA_APP_URL:-$(sed -n 's/^VELMORA_APP_URL:STRING=//p' \
  "$(dirname "$client")/../../CMakeCache.txt" 2>/dev/null || true)}
exec python3 "$root/tests/e2e/kill_rounds.py" --client "$client" --rounds "$rounds"
