#!/usr/bin/env bash
# Signs a Windows release with Authenticode (osslsigncode): the shipped,
# stripped velmora.exe, the uninstaller before the installer packs it (the
# installer's finalize hooks) and the installer itself. The certificate and
# key are files that the person releasing supplies, named in the environment,
# so that no secret is in the repository, on a command line or in the output:
#   VELMORA_SIGN_CERT            the certificate (and its chain), PEM or DER
#   VELMORA_SIGN_KEY             its private key, PEM or DER
#   VELMORA_SIGN_PASSWORD_FILE   the key's password, if it has one
#   VELMORA_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping service, if wanted
# The build itself stays unsigned; the signed files and their SHA256SUMS go
# to <build-dir>/signed/.
#   scripts/sign-windows.sh [build-dir]   (default: build-win)
#   scripts/sign-windows.sh --file FILE   signs FILE in place (the hooks' call)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

: "${VELMORA_SIGN_CERT:?the certificate file to sign with}"
: "${VELMORA_SIGN_KEY:?the private key file to sign with}"
for file in "$VELMORA_SIGN_CERT" "$VELMORA_SIGN_KEY" ${VELMORA_SIGN_PASSWORD_FILE:+"$VELMORA_SIGN_PASSWORD_FILE"}; do
  [ -r "$file" ] || { echo "cannot read $file" >&2; exit 1; }
done

sign_in_place() {
  local file=$1 options=(-certs "$VELMORA_SIGN_CERT" -key "$VELMORA_SIGN_KEY" -h sha256 -n Velmora)
  [ -z "${VELMORA_SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$VELMORA_SIGN_PASSWORD_FILE")
  [ -z "${VELMORA_SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$VELMORA_SIGN_TIMESTAMP_URL")
  rm -f "$file.signing"
  osslsigncode sign "${options[@]}" -in "$file" -out "$file.signing" >/dev/null ||
    { rm -f "$file.signing"; echo "signing $file failed" >&2; return 1; }
  mv "$file.signing" "$file"
}

if [ "${1:-}" = --file ]; then
  sign_in_place "${2:?usage: $0 --file FILE}"
  exit
fi

build=$(realpath -m "${1:-$root/build-win}")
# The unsigned installer first: it builds the stripped program it packs.
unsigned=$("$root/scripts/package-windows.sh" "$build")
signed=$build/signed
rm -rf "$signed"
mkdir -p "$signed"
cp "$build/release/velmora.exe" "$signed/velmora.exe"
sign_in_place "$signed/velmora.exe"
installer=$signed/$(basename "$unsigned")
makensis -V2 -INPUTCHARSET UTF8 -DIDENTITY="$build/packaging/windows/identity.nsh" \
  -DPROGRAM="$signed/velmora.exe" -DOUTFILE="$installer" -DSIGN="$root/scripts/sign-windows.sh" \
  "$root/packaging/windows/installer.nsi" >&2
(cd "$signed" && sha256sum "$(basename "$installer")" >SHA256SUMS)
echo "$installer"
