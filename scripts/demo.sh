#!/usr/bin/env bash
# The demo: builds a sample package with sfxpack from the x86_64 stub, lists it, and runs it
# under wine64 on a virtual display.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"

sfxpack=build/linux/sfxpack
stub=build/win64/sfx.exe
demo=build/demo
package=$demo/DemoSetup.exe

echo "== Making the sample files in $demo/payload"
rm -rf "$demo"
mkdir -p "$demo/payload/data"
# A stand-in for the setup program: the stub does not start it yet.
head -c 65536 /dev/zero > "$demo/payload/Setup.exe"
printf 'Read me: installed by the sfxpack demo.\r\n' > "$demo/payload/data/readme.txt"
head -c 1048576 /dev/urandom > "$demo/payload/data/sample.dat"

echo "== sfxpack create"
"$sfxpack" create -o "$package" --stub "$stub" --setup Setup.exe --title "sfxpack demo" "$demo/payload"
echo "== sfxpack list $package"
"$sfxpack" list "$package"
echo "== sfxpack verify $package"
"$sfxpack" verify "$package"

echo "== Running $package under wine64"
wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop' EXIT
# A server may already be running for this prefix; then it is used as it is.
wineserver_start || true
set +e
timeout 120 "$WINE" "$package" </dev/null
code=$?
set -e

case $code in
  0) echo "The package ran and exited with code 0: the stub found its payload behind its own image and read the entries and config.txt." ;;
  1) echo "The package exited with code 1: the stub showed an error (it could not read its payload)." ;;
  124) echo "The package did not finish within 120 s (an error box may be waiting on the virtual display)." ;;
  *) echo "The package exited with the unexpected code $code." ;;
esac
exit "$code"
