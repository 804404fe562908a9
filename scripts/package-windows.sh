#!/usr/bin/env bash
# Makes the Windows installer, velmora-setup-<version>.exe, from the
# cross-built program (packaging/windows/installer.nsi, NSIS's makensis).
# Writes SHA256SUMS beside it and prints the installer's path.
#   scripts/package-windows.sh [build-dir]   (default: build-win; the
#                                             installer goes to <build-dir>/packages/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-win}")
# Only the program, the installer and what the installer's test runs.
"$root/scripts/setup-windows.sh" "$build" velmora_installer window_probe >&2
installer=$(ls -t "$build"/packages/velmora-setup-*.exe 2>/dev/null | head -n1)
[ -n "$installer" ] || { echo "no installer in $build/packages (is makensis installed?)" >&2; exit 1; }
(cd "$(dirname "$installer")" && sha256sum "$(basename "$installer")" >SHA256SUMS)
echo "$installer"
