#!/usr/bin/env bash
# Builds the payload-reader fuzzer (clang, libFuzzer with address and undefined-behaviour
# sanitizers) and runs it for SECONDS (default 60). New inputs are kept in build/fuzz-corpus;
# the committed seeds in tests/fuzz/corpus are only read. A crash leaves its input in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

[ -f build/linux/Makefile ] || cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/linux -j 2 --target payload_fuzzer
mkdir -p build/fuzz-corpus
build/linux/tests/fuzz/payload_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -artifact_prefix=build/ build/fuzz-corpus tests/fuzz/corpus
