#!/bin/sh
# Runs a Windows program under Wine in the given prefix, quietly: no debug
# channels, no Mono or Gecko installers, no desktop menu entries. The prefix
# is made on first use, under a lock, so parallel tests can share it.
#   run-in-wine.sh <prefix> <program.exe> [arguments...]
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine=/usr/lib/wine/wine64
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  # wineserver -w returns once the new prefix's registry is on disk.
  flock "$prefix.lock" sh -c "[ -f '$prefix/system.reg' ] || { $wine wineboot --init && wineserver -w; }"
fi
exec "$wine" "$@"
