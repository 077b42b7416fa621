// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's reasons in English words, as the command line says them: in
// the words of someone who took a photo, the codec's or the system's own
// words kept in brackets for whoever searches for them.
#pragma once

#include <string>

#include "core/vocabulary/reason.h"

namespace quiltwin {

// "damaged at byte 1234: the file ends early (Premature end of JPEG file)".
[[nodiscard]] std::string describe(const Reason& reason);

// The words alone, without the file, the damage's place or the detail.
[[nodiscard]] std::string reason_words(const Reason& reason);

}  // namespace quiltwin
