#!/usr/bin/env bash
# run_at_dpi.sh TEMPLATE_PREFIX DPI APPLIED_DPI TEST_EXE GTEST_FILTER
# Runs a test program in a private copy of the template prefix set to DPI (and, when
# APPLIED_DPI is not 0, with that applied desktop DPI), so the shared prefix stays untouched.
set -euo pipefail
template=$1 dpi=$2 applied=$3 exe=$4 filter=$5
# Beside the template: the same file system, so the copy is quick.
prefix=$(mktemp -d "$(dirname "$template")/wineprefix-dpi-$dpi.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; /usr/lib/wine/wineserver -w 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
cp -a "$template/." "$prefix/"
# A server of our own, warmed up, so that its services do not hold this script's output open.
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
$WINE reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
if [ "$applied" != 0 ]; then
  $WINE reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v AppliedDPI /t REG_DWORD /d "$applied" /f </dev/null >/dev/null 2>&1
fi
SFX_EXPECTED_DPI=$dpi SFX_EXPECTED_DESKTOP_DPI=$([ "$applied" != 0 ] && echo "$applied" || echo "$dpi") \
  $WINE "$exe" --gtest_filter="$filter" </dev/null
