#!/usr/bin/env bash
# i686_run.sh SOURCE_ROOT WINEPREFIX -- COMMAND...
# Runs a test of the i686 build (the product) under 32-bit Wine, or skips it (77) with the
# reason where 32-bit Windows programs cannot run on this machine.
set -u
root=$1
prefix=$2
shift 3
if ! reason=$("$root/scripts/i386-emulation.sh" check); then
  echo "SKIPPED: the i686 build cannot run here: $reason"
  exit 77
fi
if [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
  echo "SKIPPED: the Wine prefix $prefix has no 32-bit part (it was made before 32-bit programs could run; scripts/run-tests.sh makes it anew)"
  exit 77
fi
exec "$@"
