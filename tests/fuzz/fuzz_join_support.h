// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the fuzz targets that hold the one-pass join to the frame-by-
// frame one.
#pragma once

#include <cstdio>
#include <string>

#include "core/project/join.h"
#include "fuzz_support.h"
#include "support/said.h"

namespace quiltwin::fuzz {

// Stops the run unless the two joins gave the same report and bytes.
inline void expect_same_join(const JoinReport& a, const JoinReport& b, const std::string& ref, const std::string& out) {
  if (a.written != b.written || testing::said(a) != testing::said(b) || describe_failures(a) != describe_failures(b) ||
      describe_notes(a) != describe_notes(b)) {
    std::fprintf(stderr, "frame by frame: %d %s\n%s%s\none pass: %d %s\n%s%s\n", a.written, testing::said(a).c_str(),
                 describe_failures(a).c_str(), describe_notes(a).c_str(), b.written, testing::said(b).c_str(),
                 describe_failures(b).c_str(), describe_notes(b).c_str());
    __builtin_trap();
  }
  if (a.written && get(ref) != get(out)) __builtin_trap();
}

}  // namespace quiltwin::fuzz
