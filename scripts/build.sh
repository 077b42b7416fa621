#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds. --sanitize builds everything but the benchmarks
# with ASan and UBSan in build-sanitize/, --tsan likewise with
# ThreadSanitizer in build-tsan/, --clang everything with clang in
# build-clang/ (warnings fail the build with either compiler).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags+=(-DQUILTWIN_SANITIZE=ON -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  flags+=(-DQUILTWIN_TSAN=ON -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
elif [ "${1:-}" = "--clang" ]; then
  dir=build-clang
  bash scripts/install-deps.sh clang
  export CC=clang CXX=clang++
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(bash scripts/cores.sh)"
