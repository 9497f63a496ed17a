#!/usr/bin/env bash
# A package made by the native sfxpack from the x86_64 stub is read back by the stub's own
# reader under Wine (sfxinfo_dump): same entries, same configuration, same bytes. sfxpack list,
# verify and extract agree with it, and the Windows build of sfxpack writes the same package.
# Arguments: SFXPACK SFXPACK_EXE STUB DUMP_EXE WORKDIR EMULATOR...
set -euo pipefail
sfxpack=$1 sfxpack_exe=$2 stub=$3 dump=$4 work=$5
shift 5
emulator=("$@")
for f in "$sfxpack" "$sfxpack_exe" "$stub" "$dump"; do
  [ -f "$f" ] || { echo "missing $f (run make build)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/payload/data/deeper"
cd "$work"
head -c 200000 /dev/urandom > payload/Setup.exe
head -c 3145749 /dev/urandom > payload/data/big.dat
: > payload/data/empty.dat
printf 'caf\xc3\xa9' > "payload/data/deeper/Ünïcödé.txt"
title='Cross Test © 2026 — Straße'

echo "== sfxpack create, list, verify (native)"
"$sfxpack" create -o pkg.exe --stub "$stub" --setup Setup.exe --title "$title" payload
"$sfxpack" list pkg.exe > list.txt
cat list.txt
"$sfxpack" verify pkg.exe

echo "== the stub's reader under Wine"
"${emulator[@]}" "$dump" "Z:$work/pkg.exe" "Z:$work/dumped" | tr -d '\r' > dump.txt
diff -u list.txt dump.txt

echo "== sfxpack extract agrees with the reader and with the inputs"
"$sfxpack" extract pkg.exe extracted
diff -r extracted dumped
diff -r -x config.txt payload extracted
printf 'Setup=Setup.exe\r\nTitle=%s\r\n' "$(printf '%s' "$title" | iconv -f UTF-8 -t WINDOWS-1252)" | cmp - extracted/config.txt

echo "== the Windows build of sfxpack writes the same package"
LC_ALL=C.UTF-8 "${emulator[@]}" "$sfxpack_exe" create -o "Z:$work/pkg-win.exe" --stub "Z:$stub" \
  --setup Setup.exe --title "$title" "Z:$work/payload"
cmp pkg.exe pkg-win.exe
"${emulator[@]}" "$sfxpack_exe" verify "Z:$work/pkg-win.exe"
echo "cross test passed"
