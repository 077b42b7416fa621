// SPDX-License-Identifier: GPL-3.0-or-later
// A photo shown as its Exif orientation tag asks (1 to 8), its file left as
// it is: the mapping between the file's pixels and the upright picture's.
// The frame lives in the file's pixels, where the block grid is; only what
// is shown and typed is upright.
#pragma once

#include "core/view/crop_frame.h"
#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

// An orientation tag as shown: 1 (as stored) for anything but 2 to 8.
int shown_orientation(int tag);

// Whether the upright picture's width is the file's height.
[[nodiscard]] bool swaps_axes(int tag);

// Whether the turn mirrors (a grip's diagonal then leans the other way).
[[nodiscard]] bool mirrors(int tag);

// The upright picture's width and height for a file of w x h.
Point upright_size(int w, int h, int tag);

// From the file's pixels to the upright picture's, in continuous
// coordinates: x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
  int a, b, c, d, e, f;
};
Affine file_to_upright(int w, int h, int tag);

// A rectangle of the file's pixels in the upright picture, and back.
CropRect to_upright(const CropRect& file, int w, int h, int tag);
CropRect to_file(const CropRect& upright, int w, int h, int tag);

// The file's pixel under an upright one (w x h: the file's size).
Point to_file(Point upright, int w, int h, int tag);

enum class Edge { Left, Top, Right, Bottom };

// Where an edge of the file shows in the upright picture.
Edge shown_edge(Edge file_edge, int tag);

// A frame kept while stepping to another photo, where it is shown: wanted
// is its rectangle in the upright picture as it was last set. On the new
// photo (its file's grid, shown with tag) it keeps that size where the
// picture is large enough and is cut to the picture where not, moved inside
// it; then its left and top edges in the file go onto the block grid, its
// size kept. So a frame cut on a small photo grows back on a larger one.
CropFrame kept_frame(const CropRect& wanted, const ImageGrid& file, int tag);

}  // namespace quiltwin
