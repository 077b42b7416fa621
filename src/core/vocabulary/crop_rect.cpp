// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/vocabulary/crop_rect.h"

#include <cstdio>

namespace quiltwin {

// Writes size before offsets; four 32-bit numbers and their separators take at most 47 characters,
// so the buffer holds them.
std::string format_cropspec(const CropRect& r) {
  char text[64];
  static_cast<void>(std::snprintf(text, sizeof text, "%dx%d+%d+%d", r.width, r.height, r.x_offset, r.y_offset));
  return text;
}

}  // namespace quiltwin
