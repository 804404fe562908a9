#!/bin/sh
# Checks velmora.exe's resources with icoutils' wrestool, a reader
# independent of ours: the listing (types, IDs, languages, icon sizes), the
# icon group extracted as an .ico file against the icon set's own, and the
# manifest's bytes.
#   wrestool_check.sh velmora.exe icon.ico
set -eu
exe=$1
icon=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sizes of the six images, from the icon file's directory (bytes 8-11 of
# each 16-byte entry after the 6-byte header).
sizes=$(od -A n -t u4 -j 6 -N 96 -w16 "$icon" | awk '{ print $3 }')
{
  id=1
  for size in $sizes; do
    echo "--type=3 --name=$id --language=1033 [type=icon size=$size]"
    id=$((id + 1))
  done
  echo "--type=14 --name=32512 --language=1033 [type=group_icon size=90]"
  echo "--type=16 --name=1 --language=1033 [type=version]"
  echo "--type=24 --name=1 --language=1033 [size=334]"
} >"$work/expected"
# Offsets depend on the link; the version block's size on the copyright text.
wrestool -l "$exe" | sed -e 's/offset=0x[0-9a-f]* //' \
  -e 's/\(\[type=version\) size=[0-9]*\]/\1]/' >"$work/listing"
diff -u "$work/expected" "$work/listing"

# wrestool rebuilds the .ico from the group and the images, and pads the
# file with zero bytes after the last image.
wrestool -x --type=14 --name=32512 -o "$work/group.ico" "$exe"
length=$(stat -c %s "$icon")
cmp -n "$length" "$icon" "$work/group.ico"
if tail -c "+$((length + 1))" "$work/group.ico" | tr -d '\000' | grep -q .; then
  echo "the extracted icon group has more than padding after the images" >&2
  exit 1
fi

printf '%s' ' <assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">  <dependency>  <dependentAssembly>  <assemblyIdentity  type="win32"  name="Microsoft.Windows.Common-Controls"  version="6.0.0.0"  processorArchitecture="*"  publicKeyToken="6595b64144ccf1df"  language="*"  />  </dependentAssembly>  </dependency>  </assembly> ' >"$work/manifest"
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/extracted-manifest"
cmp "$work/manifest" "$work/extracted-manifest"
echo "wrestool: resources of $exe as expected"
