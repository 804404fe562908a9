#!/bin/sh
# Makes a throwaway certificate authority and a certificate for localhost
# (DNS:localhost, IP:127.0.0.1, IP:::1) signed by it, in the folder given.
#
#   make-certs.sh DIR
#
# DIR/ca.pem          the authority's certificate
# DIR/server.pem      the server's certificate
# DIR/server.key      the server's private key
# DIR/ca-bundle.crt   the system's trust bundle with ca.pem appended; it is
#                     bind-mounted over the system bundle for one run only.
set -eu

dir=${1:?usage: make-certs.sh DIR}
system_bundle=${VELMORA_SYSTEM_CA_BUNDLE:-/etc/ssl/certs/ca-certificates.crt}
mkdir -p "$dir"
cd "$dir"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 \
  -subj "/CN=Velmora throwaway test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout ca.key -out ca.pem 2>/dev/null

openssl req -new -newkey rsa:2048 -nodes \
  -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null

cat > server.ext <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
  -days 2 -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl

cat "$system_bundle" ca.pem > ca-bundle.crt
echo "$dir"
