#!/usr/bin/env bash
# A package made by the native sfxpack from the x86_64 stub is read back by the stub's own
# reader under Wine (sfxinfo_dump): same entries, same configuration, same bytes. sfxpack list,
# verify and extract agree with it, the Windows build of sfxpack writes the same package, and it
# does not extract through a link.
# Arguments: SFXPACK SFXPACK_EXE STUB DUMP_EXE WORKDIR EMULATOR...
set -euo pipefail
sfxpack=$1 sfxpack_exe=$2 stub=$3 dump=$4 work=$5
shift 5
emulator=("$@")
for f in "$sfxpack" "$sfxpack_exe" "$stub" "$dump"; do
  [ -f "$f" ] || { echo "missing $f (run make build)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/payload"
cd "$work"
head -c 200000 /dev/urandom > payload/Setup.exe
head -c 3145749 /dev/urandom > payload/big.dat
: > payload/empty.dat
printf 'caf\xc3\xa9' > "payload/Ünïcödé.txt"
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

echo "== the Windows build of sfxpack refuses to extract through a link"
# A package with the entry "sub\b.txt", and a link named sub to a folder outside.
offset=$(sed -n 's/^Payload at offset \([0-9]*\),.*/\1/p' list.txt)
head -c "$offset" pkg.exe > crafted.exe
printf '\x01\0\0\0\x09\0\0\0s\0u\0b\0\\\0b\0.\0t\0x\0t\0\x04\0\0\0evil' >> crafted.exe
mkdir -p outside linked
ln -s "$work/outside" linked/sub
if "${emulator[@]}" "$sfxpack_exe" extract "Z:$work/crafted.exe" "Z:$work/linked" > link.txt 2>&1; then
  cat link.txt; echo "extracted through the link"; exit 1
fi
grep -q "refusing to write through the symbolic link" link.txt || { cat link.txt; exit 1; }
[ ! -e outside/b.txt ] || { echo "written through the link"; exit 1; }
echo "cross test passed"
