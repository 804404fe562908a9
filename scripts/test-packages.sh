#!/usr/bin/env bash
# Makes both packages and checks them, printing how long each step took:
#   - the Debian package (scripts/package-deb.sh): its desktop entry and
#     metainfo validated, lintian without errors, then installed on this
#     machine, the installed client run under Xvfb and the package removed
#     again (tests/package); needs root or sudo;
#   - the Windows installer (scripts/package-windows.sh): its resources, and
#     under Wine a silent install, the installed program and a silent
#     uninstall (tests/wine/test_installer.py).
# Exits non-zero on any failure.
#   scripts/test-packages.sh [build-dir [windows-build-dir]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
build_win=$(realpath -m "${2:-$root/build-win}")
# Each package is made from its build folder with the address that folder
# was configured with (VELMORA_APP_URL, when set, as for every set-up), so the
# folders stay fit for their own tests afterwards.
export PYTHONDONTWRITEBYTECODE=1

timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s" >&2
}

check_deb_files() {
  local unpacked
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
  appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.metainfo.xml
  appstreamcli validate-tree --no-net "$unpacked"
  rm -rf "$unpacked"
  # Warnings that are kept are listed, with reasons, in docs/release.md.
  lintian --fail-on error,warning --tag-display-limit 0 --suppress-tags-from-file \
    "$root/packaging/linux/lintian-kept-warnings" "$deb"
}

install_test() {
  (cd "$root/tests/package" &&
    VELMORA_DEB=$deb VELMORA_APP_URL=$(cat "$build/app_url.txt") \
      python3 -m unittest -v test_debian_package)
}

timed "Debian package" eval 'deb=$("$root/scripts/package-deb.sh" "$build")'
timed "Debian package checks" check_deb_files
timed "Debian package installed, run and removed" install_test
timed "Windows installer" "$root/scripts/package-windows.sh" "$build_win" >/dev/null
timed "Windows installer under Wine" \
  ctest --test-dir "$build_win" --output-on-failure -R '^wine_e2e\.installer$'
