// SPDX-License-Identifier: GPL-3.0-or-later
// The reasons operations fail, in the words of someone who took a photo:
// the codec's and the system's wording translated, the codec's own words
// kept in brackets for whoever searches for them.
#pragma once

#include <string>

namespace quiltwin {

// message: an operation's message (TransformResult, DecodeResult, ...);
// damaged_at: where in the file the first damage was met, or -1.
std::string plain_reason(const std::string& message, long long damaged_at = -1);

}  // namespace quiltwin
