#!/usr/bin/env bash
# Makes, once, the sample game server's test CA and its certificate for 127.0.0.1 in the folder
# given: ca.pem (the one authority the client trusts), server.pem and server.key.
set -euo pipefail
pki=$1
[ -f "$pki/server.pem" ] && exit 0
mkdir -p "$pki"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/ca.key" -out "$pki/ca.pem" -days 3650 \
  -subj "/CN=Zorvanex sample CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$pki/server.key" -out "$pki/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$pki/server.ext"
openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
  -out "$pki/server.pem" -days 3650 -extfile "$pki/server.ext" 2>/dev/null
chmod 600 "$pki/ca.key" "$pki/server.key"
