#!/usr/bin/env bash
# Cross-builds the Windows build's third-party libraries from what Debian
# ships, into <cache>/prefix (include/, lib/):
#   - Brotli, from the release suite's source package: the decoder for the
#     program, the encoder only for the tests that make compressed tables;
#   - PCRE2 (8-bit, Unicode, JIT), from the release suite's source package;
#   - GoogleTest and GoogleMock, from the sources in /usr/src/googletest;
#   - nlohmann-json, header-only, copied as it is.
# A library is built again only when its sources, this script or the
# toolchain file change, so a second run takes a moment.
#   scripts/windows-third-party.sh <cache-dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=$(mkdir -p "${1:?usage: $0 <cache-dir>}" && cd "$1" && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
prefix=$cache/prefix
mkdir -p "$cache/src" "$cache/build" "$cache/stamps" "$prefix/include" "$prefix/lib"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
cmake_args=(-G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev)
if command -v ccache >/dev/null; then
  cmake_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# apt-get source needs deb-src entries. Ask for the release suite by name:
# the security suite's source pool cannot be reached from our machines.
ensure_source_entries() {
  apt-cache showsrc brotli >/dev/null 2>&1 && return
  local list=/etc/apt/sources.list.d/velmora-deb-src.sources
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
}

# Prints the unpacked source folder of a Debian source package, fetching it
# the first time.
source_folder() {
  local package=$1 folder
  folder=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
  if [ -z "$folder" ]; then
    ensure_source_entries
    (cd "$cache/src" && apt-get source -qq "$package/bookworm" >/dev/null 2>&1) ||
      { echo "apt-get source $package/bookworm failed" >&2; return 1; }
    folder=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
  fi
  echo "$folder"
}

# Succeeds when <name> was built from these inputs before; otherwise
# remembers the inputs for mark_built.
up_to_date() {
  local name=$1 source=$2
  key=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)-$(basename "$source")
  [ "$(cat "$cache/stamps/$name" 2>/dev/null)" = "$key" ]
}
mark_built() { echo "$key" >"$cache/stamps/$1"; }

build_brotli() {
  local source
  source=$(source_folder brotli)
  up_to_date brotli "$source" && return
  echo "Cross-building Brotli from $(basename "$source")"
  cmake -S "$source" -B "$cache/build/brotli" "${cmake_args[@]}" -DBROTLI_DISABLE_TESTS=ON \
    -DBROTLI_BUNDLED_MODE=ON >/dev/null
  cmake --build "$cache/build/brotli" --target brotlidec-static brotlienc-static >/dev/null
  rm -rf "$prefix/include/brotli"
  cp -r "$source/c/include/brotli" "$prefix/include/"
  cp "$cache/build/brotli"/libbrotli{common,dec,enc}-static.a "$prefix/lib/"
  mark_built brotli
}

build_pcre2() {
  local source
  source=$(source_folder pcre2)
  up_to_date pcre2 "$source" && return
  echo "Cross-building PCRE2 from $(basename "$source")"
  cmake -S "$source" -B "$cache/build/pcre2" "${cmake_args[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SHOW_REPORT=OFF >/dev/null
  cmake --build "$cache/build/pcre2" >/dev/null
  cmake --install "$cache/build/pcre2" >/dev/null
  mark_built pcre2
}

build_googletest() {
  local source=/usr/src/googletest
  [ -f "$source/CMakeLists.txt" ] || { echo "$source is missing (package googletest)" >&2; return 1; }
  up_to_date googletest "$source-$(dpkg-query -W -f='${Version}' googletest)" && return
  echo "Cross-building GoogleTest from $source"
  cmake -S "$source" -B "$cache/build/googletest" "${cmake_args[@]}" -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$cache/build/googletest" >/dev/null
  cmake --install "$cache/build/googletest" >/dev/null
  mark_built googletest
}

copy_nlohmann_json() {
  # Copied only when it changed, so that the headers keep their times.
  up_to_date nlohmann-json "nlohmann-json-$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)" &&
    return
  rm -rf "$prefix/include/nlohmann"
  cp -r /usr/include/nlohmann "$prefix/include/"
  mark_built nlohmann-json
}

build_brotli
build_pcre2
build_googletest
copy_nlohmann_json
