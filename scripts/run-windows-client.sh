#!/usr/bin/env bash
# Runs velmora.exe under Wine showing the local demo web application in a
# real Chromium: builds velmora.exe and the stand-in engine, starts the demo
# web application (tests/webapp) and Debian's chromium headless with its
# DevTools endpoint on loopback, and runs velmora.exe with the stand-in
# engine in its DevTools mode (tests/wine/standin_engine/devtools). Saves a
# screenshot of the window as <build-dir>/windows-client.png.
#
# With a DISPLAY, the window stays until you close it; without one, the
# program runs on a private Xvfb display and ends after the screenshot.
#   scripts/run-windows-client.sh [build-dir]      (default: build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
"$root/scripts/setup-windows.sh" "$build" velmora velmora_standin_engine
build=$(cd "$build" && pwd)
app_url=$(cat "$build/app_url.txt")
port=${app_url#https://localhost:}
port=${port%/}
case $port in
  '' | *[!0-9]*)
    echo "run-windows-client.sh: the build's address $app_url is not https://localhost:<port>/" >&2
    exit 1
    ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-windows-client.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 30 s for a line matching $2 in file $1.
wait_for_line() {
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "run-windows-client.sh: gave up waiting for \"$2\" in $1" >&2
  cat "$1" >&2
  return 1
}

headless=false
if [ -z "${DISPLAY:-}" ]; then
  headless=true
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_for_line "$work/display" '[0-9]'
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  pids+=($!)
fi

"$root/tests/webapp/make-certs.sh" "$work/certs"
python3 "$root/tests/webapp/server.py" --cert "$work/certs/server.pem" \
  --key "$work/certs/server.key" --port "$port" --quiet >"$work/webapp.log" 2>&1 &
pids+=($!)
wait_for_line "$work/webapp.log" '^serving'

# Chromium trusts the throwaway certificate's key, and nothing more.
spki=$(openssl x509 -in "$work/certs/server.pem" -pubkey -noout |
  openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64)
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --remote-debugging-address=127.0.0.1 --remote-debugging-port=0 \
  --user-data-dir="$work/profile" --ignore-certificate-errors-spki-list="$spki" \
  about:blank >/dev/null 2>"$work/chromium.log" &
pids+=($!)
wait_for_line "$work/chromium.log" '^DevTools listening on ws://127.0.0.1:'
endpoint=$(sed -n 's#^DevTools listening on ws://\(127.0.0.1:[0-9]*\)/.*#\1#p' "$work/chromium.log")

# A prefix of its own, with the stand-in engine as the installed runtime.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine=/usr/lib/wine/wine64
echo "Making a Wine prefix (this takes a while)..."
"$wine" wineboot --init >/dev/null 2>&1
runtime=$WINEPREFIX/drive_c/runtime/120.0.2210.91/EBWebView/x64
mkdir -p "$runtime"
cp "$build/tests/wine/EmbeddedBrowserWebView.dll" "$runtime/"
"$wine" reg add 'HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
  /v EBWebView /d 'C:\runtime\120.0.2210.91' /f >/dev/null 2>&1

echo "velmora.exe, with the page from $endpoint ..."
VELMORA_STANDIN_DEVTOOLS=$endpoint VELMORA_STANDIN_LOG="$work/engine.log" \
  "$wine" "$build/src/app/velmora.exe" 2>"$work/velmora.log" &
velmora=$!
pids+=("$velmora")

# The screenshot, once the window shows the demo page's first frame.
for _ in $(seq 600); do
  window=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && grep -q '"Page.screencastFrame"\|"event": *"content-loading"' \
    "$work/engine.log" 2>/dev/null && break
  sleep 0.1
done
if [ -z "${window:-}" ]; then
  echo "run-windows-client.sh: velmora.exe showed no window" >&2
  cat "$work/velmora.log" "$work/engine.log" >&2
  exit 1
fi
sleep 5
import -window "$window" "$build/windows-client.png"
echo "Screenshot: $build/windows-client.png"

if ! $headless; then
  echo "Close the window to end."
  wait "$velmora" || true
fi
