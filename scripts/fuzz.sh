#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# on its corpus for the given seconds (default 10). Fails on any crash, leak,
# hang or undefined behaviour; the input that caused it is saved in
# build-fuzz/artifacts/ and belongs in tests/fuzz/corpus/<target>/ once fixed.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 crop
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(crop damaged_crop drop join join_one_pass join_frames frame rotate decode exif settings dib)

missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null; then sudo apt-get install -y -qq "${missing[@]}"
  else echo "error: install ${missing[*]}" >&2; exit 1; fi
fi
bash scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUILTWIN_FUZZ=ON -DQUILTWIN_BUILD_GUI=OFF -DQUILTWIN_BUILD_TESTS=OFF \
  -DQUILTWIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(bash scripts/cores.sh)" >/dev/null

mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  # New inputs found go to a scratch copy; the repository's corpus stays as it is.
  log=build-fuzz/$t.log
  if build-fuzz/bin/fuzz_"$t" "$work" "tests/fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix=build-fuzz/artifacts/"$t"- -print_final_stats=1 >"$log" 2>&1; then
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no failure"
  else
    echo "fuzz_$t: FAILED" >&2
    # What the target printed before it stopped, then the sanitizer's report.
    grep -v -E '^(INFO:|#[0-9]+|	NEW_FUNC|MS:|0x|\\x|stat::)' "$log" | grep -v -E '^\s*#[0-9]+ 0x' | head -20 >&2
    status=1
  fi
done
exit $status
