#!/usr/bin/env bash
# Configures and builds. --sanitize builds the core with ASan and UBSan in
# build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags+=(-DQUILTWIN_SANITIZE=ON -DQUILTWIN_BUILD_GUI=OFF -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
