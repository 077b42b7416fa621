// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quiltwin {

// A crop rectangle in image pixels.
struct CropRect {
  int width = 0;
  int height = 0;
  int x_offset = 0;
  int y_offset = 0;
  bool operator==(const CropRect& o) const {
    return width == o.width && height == o.height && x_offset == o.x_offset && y_offset == o.y_offset;
  }
};

// "WxH+X+Y".
std::string format_cropspec(const CropRect& r);

}  // namespace quiltwin
