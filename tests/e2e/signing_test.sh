#!/usr/bin/env bash
# A package signed after `sfxpack create` verifies (osslsigncode and sfxpack), and the signed
# package still extracts and runs its setup program. A stub signed before packing gives a
# package without a stale signature entry, which can be signed in turn.
# Arguments: SFXPACK STUB TESTSETUP WORKDIR EMULATOR...
set -euo pipefail
sfxpack=$1 stub=$2 setup=$3 work=$4
shift 4
emulator=("$@")
for f in "$sfxpack" "$stub" "$setup"; do
  [ -f "$f" ] || { echo "missing $f (run make build)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/payload"
cd "$work"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

echo "== a throw-away signing key"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=sfx test signer" \
  -addext "extendedKeyUsage=codeSigning" 2>/dev/null
sign() { osslsigncode sign -certs cert.pem -key key.pem -n "sfx signing test" -in "$1" -out "$2" >/dev/null; }

echo "== create, then sign"
cp "$setup" payload/Setup.exe
printf '[setup]\r\nreport=%s\r\nexit=5\r\n' "$(winpath "$work/report.txt")" > payload/testsetup.ini
"$sfxpack" create -o pkg.exe --stub "$stub" --setup Setup.exe --title "Signed" payload
sign pkg.exe signed.exe
osslsigncode verify -CAfile cert.pem -in signed.exe | grep -x "Signature verification: ok"
"$sfxpack" verify signed.exe | tee verify.txt
grep -qx "signed.exe: signed (Authenticode); the signature lies behind the payload and covers it" verify.txt

echo "== the signed package runs its setup program"
code=0
"${emulator[@]}" "$work/signed.exe" || code=$?
[ "$code" = 5 ] || { echo "exit code $code, expected the setup program's 5"; exit 1; }
# The report is UTF-16.
iconv -f UTF-16LE -t UTF-8 report.txt | tr -d '\r' | grep -q '^self=.*\\Setup\.exe$' ||
  { echo "the setup program did not report where it ran"; exit 1; }

echo "== a stub signed first leaves no stale entry"
sign "$stub" signed-stub.exe
"$sfxpack" create -o repacked.exe --stub signed-stub.exe --setup Setup.exe payload
"$sfxpack" verify repacked.exe | tee verify2.txt
grep -qx "repacked.exe: not signed" verify2.txt
sign repacked.exe repacked-signed.exe
osslsigncode verify -CAfile cert.pem -in repacked-signed.exe | grep -x "Signature verification: ok"
echo "signing test passed"
