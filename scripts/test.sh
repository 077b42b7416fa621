#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the test suite.
# --sanitize: the core tests, the application's tests and a minute of
# random input to the window (offscreen) under AddressSanitizer and
# UndefinedBehaviorSanitizer; --tsan: the same under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# A test that hangs fails with its name after this long, instead of holding
# the run to the end of its time; the slowest take about a minute on 2 cores.
timeout=300
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  bash scripts/build.sh --sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-sanitize -L "core|gui" --output-on-failure --timeout "$timeout" -j "$(bash scripts/cores.sh)"
elif [ "${1:-}" = "--tsan" ]; then
  bash scripts/build.sh --tsan
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp
  ctest --test-dir build-tsan -L "core|gui" --output-on-failure --timeout "$timeout" -j "$(bash scripts/cores.sh)"
else
  bash scripts/build.sh
  ctest --test-dir build --output-on-failure --timeout "$timeout" -j "$(bash scripts/cores.sh)"
fi
