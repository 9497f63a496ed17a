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

tools=build/win64/tests/e2e
wine_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }

echo "== Making the sample files in $demo/payload"
rm -rf "$demo"
mkdir -p "$demo/payload"
# The setup program is our test stand-in: it writes what it saw to report.txt and exits with 0.
cp "$tools/testsetup.exe" "$demo/payload/Setup.exe"
printf '[setup]\r\nreport=%s\r\nexit=0\r\n' "$(wine_path "$demo/report.txt")" > "$demo/payload/testsetup.ini"
printf 'Read me: installed by the sfxpack demo.\r\n' > "$demo/payload/readme.txt"
# Large enough that the window stays up for a moment.
head -c $((400 << 20)) /dev/urandom > "$demo/payload/sample.dat"

echo "== sfxpack create"
"$sfxpack" create -o "$package" --stub "$stub" --setup Setup.exe --title "sfxpack demo" "$demo/payload"
echo "== sfxpack list $package"
"$sfxpack" list "$package"
echo "== sfxpack verify $package"
"$sfxpack" verify "$package"

echo "== Running $package under wine64, watched by the probe"
wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop' EXIT
wineserver_start
"$WINE" "$tools/probe.exe" show "$(wine_path "$demo/window.bmp")" </dev/null | tr -d '\r' &
probe=$!
set +e
timeout 120 "$WINE" "$package" </dev/null
code=$?
wait "$probe"
set -e
[ -f "$demo/window.bmp" ] && convert "$demo/window.bmp" "$demo/window.png" && echo "Screenshot of the window: $demo/window.png"

echo "== What the setup program saw"
if [ -f "$demo/report.txt" ]; then iconv -f UTF-16LE -t UTF-8 "$demo/report.txt" | tr -d '\r'; else echo "(it did not run)"; fi
echo "== Exit code $code"
case $code in
  0) echo "The package extracted its files into a fresh folder under the temporary folder, ran the setup program, waited for it and removed the folder." ;;
  1) echo "The package showed an error (the probe printed its text above)." ;;
  1223) echo "The run was cancelled." ;;
  124) echo "The package did not finish within 120 s." ;;
  *) echo "The setup program's exit code." ;;
esac
exit "$code"
