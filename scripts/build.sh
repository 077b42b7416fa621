#!/usr/bin/env bash
# Configures and builds. --sanitize builds the core with ASan and UBSan in
# build-sanitize/, --tsan with ThreadSanitizer in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags+=(-DQUILTWIN_SANITIZE=ON -DQUILTWIN_BUILD_GUI=OFF -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
elif [ "${1:-}" = "--tsan" ]; then
  dir=build-tsan
  flags+=(-DQUILTWIN_TSAN=ON -DQUILTWIN_BUILD_GUI=OFF -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
