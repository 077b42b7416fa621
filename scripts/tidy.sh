#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy (.clang-tidy: the checks that find real faults here) over
# the sources, on the compile commands of the build folder; any finding
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang-tidy
bash scripts/build.sh >/dev/null
run-clang-tidy -quiet -p build "$(pwd)/src/" >build/tidy.log 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' build/tidy.log | grep -E -A3 ': (error|warning):' >&2
  echo "tidy: findings above" >&2
  exit 1
}
echo "tidy: ok"
