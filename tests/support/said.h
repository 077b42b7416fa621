// SPDX-License-Identifier: GPL-3.0-or-later
// What a result says, in the command line's English words: for tests that
// check the words a failure is given.
#pragma once

#include <string>

#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/messages/reasons.h"
#include "core/project/join.h"
#include "core/transform/blocks.h"

namespace quiltwin::testing {

inline std::string said(const Reason& r) { return describe(r); }
inline std::string said(const TransformResult& r) { return describe(r.reason); }
inline std::string said(const DecodeResult& r) { return describe(r.reason); }
inline std::string said(const JpegInfo& r) { return describe(r.reason); }
inline std::string said(const StepResult& r) { return describe(r.reason); }
inline std::string said(const SaveResult& r) { return describe_failure(r); }
inline std::string said(const JoinReport& r) { return describe(r.reason); }
inline std::string said(const JoinFailure& f) { return describe(f); }

// The reason without where the damage was: its code and the codec's words,
// for results of reads that meet the same damage at other places.
inline std::string unplaced(const Reason& r) {
  return r.empty() ? std::string() : std::to_string(static_cast<int>(r.code)) + " " + r.detail;
}

}  // namespace quiltwin::testing
