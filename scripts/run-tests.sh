#!/usr/bin/env bash
# Runs every test, native and under wine64, in one CTest run.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"

wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop' EXIT
wineserver_start

# One CTest tree over both builds.
printf 'subdirs("linux" "win64")\n' > build/CTestTestfile.cmake
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
