#!/usr/bin/env bash
# Sets up the project and runs the client on the local demo web application.
# Without a display it runs under Xvfb and saves a screenshot in the build
# folder, which keeps the source tree clean.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/scripts/demo-session.sh" "$root/build/src/app/velmora" \
  --screenshot "$root/build/velmora-demo-$(date +%Y%m%d-%H%M%S).png"
