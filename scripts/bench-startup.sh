#!/bin/sh
# Start-up benchmark: the client against a bare WebKitGTK program, under a
# private X display, against the local HTTPS test web application.
#
#   scripts/bench-startup.sh [BUILD_DIR] [--runs N] [--json FILE]
#
# Needs the targets velmora and bare_webkit built in BUILD_DIR (default:
# build/ in the source tree). Without the client it measures the bare
# program alone.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
if [ $# -ge 1 ] && [ -d "$1" ]; then
  build=$1
  shift
fi

bare="$build/bench/startup/bare_webkit"
client="$build/src/app/velmora"
if [ ! -x "$bare" ]; then
  echo "bench-startup: $bare is missing; build the bare_webkit target first" >&2
  exit 2
fi
if [ -x "$client" ]; then
  set -- --client "$client" "$@"
else
  echo "bench-startup: $client is missing; measuring the bare program alone" >&2
fi
exec /usr/bin/python3 "$here/../bench/startup/bench_startup.py" --bare "$bare" "$@"
