#!/usr/bin/env bash
# Sets up the project and runs the client on the local demo web application.
# Without a display it runs under Xvfb and saves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/scripts/demo-session.sh" "$root/build/src/app/velmora"
