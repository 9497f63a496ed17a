#!/usr/bin/env bash
# Builds every target: the stub for i686 (the product) and x86_64 (what the tests run), the
# package builder for Linux and Windows, and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

# Configured every time: a module folder that appears (its CMakeLists.txt) must be picked up.
configure() {  # dir [cmake args...]
  local dir=$1; shift
  cmake -S . -B "build/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

configure linux -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
configure win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
# The product is built for size: every package carries it, and its copy loop waits on the disk,
# not on the processor.
configure win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DSFX_TESTS=OFF -DCMAKE_BUILD_TYPE=MinSizeRel

for dir in linux win64 win32; do
  echo "== build/$dir"
  cmake --build "build/$dir" -j "$jobs"
done
