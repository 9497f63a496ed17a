#!/usr/bin/env bash
# run_without_visual_styles.sh TEMPLATE_PREFIX TEST_EXE
# Runs a test program in a private copy of the template prefix with visual styles switched off,
# so the shared prefix (and the tests running beside this one) keep theirs.
set -euo pipefail
template=$1 exe=$2
prefix=$(mktemp -d "$(dirname "$template")/wineprefix-classic.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; /usr/lib/wine/wineserver -w 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
cp -a "$template/." "$prefix/"
# A server of our own, warmed up, so that its services do not hold this script's output open.
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
$WINE reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /t REG_SZ /d 0 /f \
  </dev/null >/dev/null 2>&1
$WINE "$exe" </dev/null
