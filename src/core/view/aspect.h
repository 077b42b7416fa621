// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of a fixed aspect: width : height exactly W : H in the picture as
// shown, and, as every frame, the left and top edges on the file's block
// grid (the right and bottom edges may fall anywhere, so any aspect can be
// met exactly).
#pragma once

#include <optional>
#include <string>

#include "core/view/crop_frame.h"
#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

// W : H in lowest terms; 0 : 0 is no aspect (a free frame).
struct Aspect {
  int width = 0, height = 0;
  [[nodiscard]] bool free() const { return width <= 0 || height <= 0; }
  bool operator==(const Aspect& o) const { return width == o.width && height == o.height; }
};

// "4:5" (each 1 to 1000), in lowest terms; none for anything else.
[[nodiscard]] std::optional<Aspect> parse_aspect(const std::string& text);
// "4:5"; "" for a free one.
[[nodiscard]] std::string format_aspect(const Aspect& aspect);

// Where a frame smaller than the picture sits.
enum class Gravity { Center, North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };
[[nodiscard]] std::optional<Gravity> parse_gravity(const std::string& name);

// The largest frame of exactly aspect inside a file of w x h shown with the
// orientation tag (1: as stored), placed by gravity in the picture as shown
// at the nearest place whose left and top edges lie on the block grid; in
// the file's pixels. Empty (0 x 0) when not even the aspect's smallest
// frame fits.
[[nodiscard]] CropRect aspect_frame(int w, int h, Aspect aspect, Gravity gravity, int block_width, int block_height,
                                    int tag = 1);

// A view's frame brought to aspect (as shown with tag), its left and top
// edges kept: after a drag (the frame then covers the larger of the two
// sides dragged) or, keep_area, for an aspect just chosen (the area kept as
// near as it can be). Always inside the image; unchanged where not even
// the aspect's smallest frame fits past its corner.
void keep_aspect(CropFrame& f, Aspect aspect, const ImageGrid& g, int tag, bool keep_area);

// The frame of aspect nearest in area to one of width x height, of the same
// top-left corner, within room_w x room_h (the picture as shown past the
// corner): width and height exact multiples of the aspect's terms.
[[nodiscard]] CropRect reshaped_frame(const CropRect& frame, Aspect aspect, int room_w, int room_h);

}  // namespace quiltwin
