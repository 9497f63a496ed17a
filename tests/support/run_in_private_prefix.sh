#!/usr/bin/env bash
# run_in_private_prefix.sh TEMPLATE_PREFIX [--screen WxH] [--reg KEY NAME TYPE DATA]... -- PROGRAM [ARGS...]
# Runs a GoogleTest program (through run_gtest.sh) in a private copy of the template prefix,
# with the given registry values set first, so the shared prefix and the tests running beside
# this one keep their settings. With --screen, on a virtual display of its own of that size
# instead of the run's shared one. Example:
#   run_in_private_prefix.sh build/wineprefix --reg 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 144 -- test.exe
set -euo pipefail
template=$1
shift
# Beside the template: the same file system, so the copy is quick.
prefix=$(mktemp -d "$(dirname "$template")/wineprefix-private.XXXXXX")
export WINEPREFIX=$prefix
source "$(dirname "$0")/../../scripts/wine-env.sh"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
  [ -z "${XVFB_PID:-}" ] || xvfb_stop
}
trap cleanup EXIT
if [ "${1:-}" = "--screen" ]; then
  xvfb_start "$2"
  shift 2
fi
# The shared prefix's server saves the registry through a temporary file beside it, which can go
# between being listed and being copied: the copy is then made again.
for attempt in 1 2 3 4 5; do
  errors=$(cp -a "$template/." "$prefix/" 2>&1) && break
  [ "$attempt" = 5 ] && { echo "$errors" >&2; exit 1; }
  sleep 0.2
done
# A server of our own, warmed up, so that its services do not hold this script's output open.
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1

while [ "${1:-}" = "--reg" ]; do
  $WINE reg add "$2" /v "$3" /t "$4" /d "$5" /f </dev/null >/dev/null 2>&1
  shift 5
done
[ "${1:-}" = "--" ] || { echo "usage: $0 TEMPLATE [--screen WxH] [--reg KEY NAME TYPE DATA]... -- PROGRAM [ARGS...]" >&2; exit 2; }
shift
"$(dirname "$0")/run_gtest.sh" "$@" </dev/null
