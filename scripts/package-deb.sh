#!/usr/bin/env bash
# Builds the Debian package of the Linux client from the build tree: the
# project's install rules into a staging tree below /usr, the documentation
# files Debian asks for, dependencies computed from the binaries by
# dpkg-shlibdeps, and dpkg-deb, and SHA256SUMS beside it. Prints the package's path.
# Reproducible: every date in the package is SOURCE_DATE_EPOCH, which is the
# time of the source's last commit unless the environment sets it.
#   scripts/package-deb.sh [build-dir]   (default: build; the package goes to
#                                         <build-dir>/packages/)
# The package holds the build's web application address (VELMORA_APP_URL).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
# Only what the package installs.
"$root/scripts/setup.sh" "$build" velmora velmora_icon_theme >&2

fields=$build/packaging/deb-fields
field() { sed -n "s/^$1=//p" "$fields"; }
package=$(field package)
version=$(field version)
maintainer=$(field maintainer)
arch=$(dpkg --print-architecture)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    { echo "not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH  # dpkg-deb dates the archive's members with it

work=$build/packages/work
stage=$work/root
rm -rf "$work"
mkdir -p "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null

# Debian's documentation files: the copyright notice and the changelog of
# this (native) package, dated with the release; manual pages compressed.
doc=$stage/usr/share/doc/$package
mkdir -p "$doc"
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: $(field product)"
  echo
  echo "Files: *"
  echo "Copyright: $(field copyright)"
  echo "License: proprietary"
  echo " All rights reserved."
} >"$doc/copyright"
date=$(date -R -u -d "$(field release_date) 12:00")
{
  echo "$package ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $date"
} | gzip -9n >"$doc/changelog.gz"
find "$stage/usr/share/man" -type f -exec gzip -9n {} +

# Dependencies from the ELF files' needs; dpkg-shlibdeps wants a control file
# of a source package in the folder it runs in.
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/debian/control"
mapfile -t elf_files < <(find "$stage" -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' _ {} \; -print)
depends=$(cd "$work" && dpkg-shlibdeps -O -e"${elf_files[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
{
  echo "Package: $package"
  echo "Version: $version"
  echo "Architecture: $arch"
  echo "Maintainer: $maintainer"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
  echo "Depends: $depends"
  echo "Section: web"
  echo "Priority: optional"
  echo "Description: $(field synopsis)"
  field long_description | fold -s -w 76 | sed 's/ *$//; s/^/ /'
} >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k2) >"$stage/DEBIAN/md5sums"
chmod -R u=rwX,go=rX "$stage"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb=$build/packages/${package}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
rm -rf "$work"
(cd "$build/packages" && sha256sum "$(basename "$deb")" >SHA256SUMS)
echo "$deb"
