#!/usr/bin/env bash
# Checks that the shipped files build bit for bit the same: builds the
# programs and packages a second time, from a copy of the sources in another
# folder, on a clock 400 days ahead (faketime), in another time zone, with
# another umask and locale and without the compiler cache, and compares them
# with those of the given build folders:
#   Linux:   velmora, its engine module, the .deb
#   Windows: velmora.exe as built, the shipped (stripped) one and its debug
#            file, velmora-setup-<version>.exe (the uninstaller inside it)
# A file that differs is named and diffoscope shows why. Tests, benchmarks
# and the cross-built third-party libraries are not built again: the
# Windows build links the first build's libraries, which are inputs here like
# Debian's own. Then signs a copy of the Windows release with a throwaway
# certificate (tests/release) and checks that the unsigned files did not
# change. Exits non-zero on any difference.
#   scripts/check-reproducible.sh [build-dir [windows-build-dir [work-dir]]]
#   (default: build and build-win, both brought up to date first; the second
#   build goes to a new temporary folder, removed when all is the same, or to
#   work-dir, which is kept, so that a second run there is quick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
build_win=$(realpath -m "${2:-$root/build-win}")

timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s" >&2
}

# The first build's packages, each with the address that build was made with.
first_builds() {
  VELMORA_APP_URL=$(cat "$build/app_url.txt") "$root/scripts/package-deb.sh" "$build" >/dev/null
  VELMORA_APP_URL=$(cat "$build_win/app_url.txt") "$root/scripts/package-windows.sh" "$build_win" \
    >/dev/null
}

# Shipped files, relative to their build folders.
linux_files() {
  (cd "$build" && ls -1 src/app/velmora src/app/velmora-webkitgtk.so packages/velmora_*.deb)
}
windows_files() {
  (cd "$build_win" && ls -1 src/app/velmora.exe release/velmora.exe release/velmora.exe.debug \
    packages/velmora-setup-*.exe)
}

# The sources as they are in the working tree (committed or not, without
# ignored files such as build folders), in another folder.
copy_sources() {
  local copy=$1
  mkdir -p "$copy"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
  # The Chromium suite's npm packages, which setup.sh would fetch again;
  # nothing that ships is made from them.
  [ ! -d "$root/tests/chromium/node_modules" ] ||
    ln -sfn "$root/tests/chromium/node_modules" "$copy/tests/chromium/node_modules"
}

# Runs a command under the changed conditions.
elsewhere() {
  local locale=C.UTF-8
  [ "${LC_ALL:-${LANG:-}}" != C.UTF-8 ] || locale=C
  (
    umask 0027
    export LC_ALL=$locale TZ=Pacific/Kiritimati CCACHE_DISABLE=1
    faketime -f +400d "$@"
  )
}

second_linux_build() {
  local source=$1 folder=$2 type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  elsewhere cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_WARNINGS_AS_ERRORS=ON \
    -DVELMORA_APP_URL="$(cat "$build/app_url.txt")" >/dev/null
  elsewhere cmake --build "$folder" --target velmora velmora_icon_theme
  # The copy is no git checkout: the package gets the first one's date. The
  # programs are built before, without it, as the first build's are.
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) \
    VELMORA_APP_URL=$(cat "$build/app_url.txt") elsewhere "$source/scripts/package-deb.sh" \
    "$folder" >/dev/null
}

second_windows_build() {
  local source=$1 folder=$2
  mkdir -p "$folder"
  ln -sfn "$build_win/third-party" "$folder/third-party"
  # Configured with the tests, as the first build is: the start page's
  # writer is a Windows program that the build runs under Wine, which the
  # test configuration sets up; only the installer and what it needs are built.
  elsewhere cmake -S "$source" -B "$folder" -G Ninja \
    --toolchain "$source/cmake/mingw-w64-x86_64.cmake" \
    -DVELMORA_WARNINGS_AS_ERRORS=ON -DVELMORA_APP_URL="$(cat "$build_win/app_url.txt")" >/dev/null
  elsewhere cmake --build "$folder" --target velmora_installer
}

# compare FIRST SECOND FILE...: names each file that differs and shows why.
compare() {
  local first=$1 second=$2 file status=0
  shift 2
  for file in "$@"; do
    if cmp -s "$first/$file" "$second/$file"; then
      echo "same: $file ($(sha256sum <"$first/$file" | cut -c1-16))"
    else
      echo "DIFFERS: $file" >&2
      status=1
      diffoscope --no-progress --text - "$first/$file" "$second/$file" | head -n 200 >&2 || true
    fi
  done
  return $status
}

timed "first builds up to date" first_builds
if [ -n "${3:-}" ]; then
  work=$(mkdir -p "$3" && cd "$3" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-second-build.XXXXXX")
fi
source=$work/another/source-copy
timed "sources copied" copy_sources "$source"
timed "Linux program and package again" second_linux_build "$source" "$work/linux"
timed "Windows program and installer again" second_windows_build "$source" "$work/windows"
mapfile -t linux < <(linux_files)
mapfile -t windows < <(windows_files)
status=0
compare "$build" "$work/linux" "${linux[@]}" || status=1
compare "$build_win" "$work/windows" "${windows[@]}" || status=1
if ((status)); then
  echo "== not reproducible; the second build is kept in $work" >&2
  exit 1
fi
[ -n "${3:-}" ] || rm -rf "$work"

sign_test() {
  (cd "$root/tests/release" && VELMORA_WINDOWS_BUILD=$build_win PYTHONDONTWRITEBYTECODE=1 \
    VELMORA_WINE_RUN=$root/tests/wine/run-in-wine.sh python3 -m unittest -v test_sign_windows)
}
timed "signed with a throwaway certificate" sign_test
