#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (run as root), unless it is there.
set -euo pipefail

need=()
want() { command -v "$1" >/dev/null 2>&1 || need+=("$2"); }
want x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
want i686-w64-mingw32-g++-win32 g++-mingw-w64-i686
want cmake cmake
want g++ g++
want clang clang
want Xvfb xvfb
want compare imagemagick
# The signing test signs packages as a vendor would, with a throw-away key.
want osslsigncode osslsigncode
want openssl openssl
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
# Wine's own fonts: text in the tests' windows and pixel tests is drawn with them.
[ -d /usr/share/wine/fonts ] || need+=(fonts-wine)
# The layout tests measure captions with DejaVu Sans, whose metrics match the window font's.
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
# zlib for Windows: the tests' reference images are compressed PNG files.
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || need+=(libz-mingw-w64-dev)
# libFuzzer and the sanitizer runtimes of clang.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # With recommends: Wine draws through XRender and friends, which it only recommends.
  apt-get install -y -qq "${need[@]}" >/dev/null
fi

# 32-bit Wine for the tests of the product (the i686 build), with the emulator where the kernel
# runs no 32-bit code. Where that cannot be done, those tests are skipped and say why.
scripts_dir=$(dirname "$0")
"$scripts_dir/i386-emulation.sh" install || echo "NOTE: 32-bit Windows programs cannot run here; the win32. tests will be skipped"
