#!/usr/bin/env bash
# Runs every test, native and under wine64, in one CTest run.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"

# The tests of the i686 build run it under 32-bit Wine; where the kernel runs no 32-bit code, an
# emulator registered with binfmt_misc does, and a reboot drops that registration.
if [ "$(id -u)" = 0 ] && [ -x /usr/local/bin/qemu-i386-wine ]; then scripts/i386-emulation.sh register || true; fi
if ! reason=$(scripts/i386-emulation.sh check); then
  echo "NOTE: the win32. tests (the product, the i686 build) are skipped: $reason"
fi

wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop' EXIT
wineserver_start
# One process serves the desktop from now to the end (tests/support/desktop_keeper.cpp says why);
# no test starts before it is there.
ready=build/desktop-ready
rm -f "$ready"
$WINE build/win64/tests/desktop_keeper.exe "Z:$(realpath -m "$ready" | tr / '\\')" </dev/null >/dev/null 2>&1 &
for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
[ -e "$ready" ] || echo "NOTE: Wine's desktop did not come up within 30 s; tests that start it may wait for it"

# One CTest tree over both builds.
printf 'subdirs("linux" "win64")\n' > build/CTestTestfile.cmake
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
