// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/orientation.h"

#include <algorithm>

namespace quiltwin {

// Carries points, rectangles and edges between the file's pixels and the upright picture through
// one integer affine map per tag. Tags outside 2 to 8 are first brought to 1. Rectangles pass as
// two opposite corners, through the map one way and its inverse the other. kept_frame fits its
// rectangle in the upright picture, then returns to the file to snap, because the block grid lies
// there.
int shown_orientation(int tag) { return tag >= 2 && tag <= 8 ? tag : 1; }

bool swaps_axes(int tag) { return shown_orientation(tag) >= 5; }

// These are the tags whose linear part has determinant -1; the others are pure turns.
bool mirrors(int tag) {
  const int t = shown_orientation(tag);
  return t == 2 || t == 4 || t == 5 || t == 7;
}

Point upright_size(int w, int h, int tag) { return swaps_axes(tag) ? Point{h, w} : Point{w, h}; }

// The offsets are w and h, not w - 1 and h - 1, because corners are mapped, not pixel centres.
// With tag 6 and a file of 40 x 30, corner (0, 0) goes to (30, 0), the top right of the 30 x 40
// picture.
Affine file_to_upright(int w, int h, int tag) {
  switch (shown_orientation(tag)) {
    case 2:  // mirrored left to right
      return {-1, 0, w, 0, 1, 0};
    case 3:  // upside down
      return {-1, 0, w, 0, -1, h};
    case 4:  // mirrored top to bottom
      return {1, 0, 0, 0, -1, h};
    case 5:  // transposed
      return {0, 1, 0, 1, 0, 0};
    case 6:  // to be turned a quarter clockwise
      return {0, -1, h, 1, 0, 0};
    case 7:  // transversed
      return {0, -1, h, -1, 0, w};
    case 8:  // to be turned a quarter anticlockwise
      return {0, 1, 0, -1, 0, w};
    default:
      return {1, 0, 0, 0, 1, 0};
  }
}

namespace {

// The rectangle spanned by the map of two opposite corners.
CropRect spanned(const Affine& m, long x0, long y0, long x1, long y1) {
  const long u0 = m.a * x0 + m.b * y0 + m.c, v0 = m.d * x0 + m.e * y0 + m.f;
  const long u1 = m.a * x1 + m.b * y1 + m.c, v1 = m.d * x1 + m.e * y1 + m.f;
  // A turn can swap the corners' order: tag 3 on a width of 100 takes 10..30 to 90..70, hence
  // offset 70 and width 20.
  return {static_cast<int>(std::labs(u1 - u0)), static_cast<int>(std::labs(v1 - v0)),
          static_cast<int>(std::min(u0, u1)), static_cast<int>(std::min(v0, v1))};
}

// The inverse map (the linear part is a signed permutation: its transpose).
Affine inverse(const Affine& m) {
  Affine r{m.a, m.d, 0, m.b, m.e, 0};
  // The offset is turned back as well and negated, so that the two maps cancel out.
  r.c = -(r.a * m.c + r.b * m.f);
  r.f = -(r.d * m.c + r.e * m.f);
  return r;
}

}  // namespace

CropRect to_upright(const CropRect& r, int w, int h, int tag) {
  return spanned(file_to_upright(w, h, tag), r.x_offset, r.y_offset, long(r.x_offset) + r.width,
                 long(r.y_offset) + r.height);
}

CropRect to_file(const CropRect& r, int w, int h, int tag) {
  return spanned(inverse(file_to_upright(w, h, tag)), r.x_offset, r.y_offset, long(r.x_offset) + r.width,
                 long(r.y_offset) + r.height);
}

Point to_file(Point p, int w, int h, int tag) {
  // The pixel goes through as a 1 x 1 rectangle, since a bare corner would land one off on a
  // mirrored axis: with tag 2 and width 100, pixel 0 spans 99..100 and gives 99, not 100.
  const CropRect r = to_file(CropRect{1, 1, p.x, p.y}, w, h, tag);
  return {std::clamp(r.x_offset, 0, std::max(0, w - 1)), std::clamp(r.y_offset, 0, std::max(0, h - 1))};
}

Edge shown_edge(Edge file_edge, int tag) {
  // The edge's outward direction in the file, through the turn's linear part.
  const Affine m = file_to_upright(1, 1, tag);
  const bool along_x = file_edge == Edge::Left || file_edge == Edge::Right;
  const int sign = file_edge == Edge::Right || file_edge == Edge::Bottom ? 1 : -1;
  // Just one of dx and dy is nonzero. For tag 6 the left edge gives dx 0 and dy -1, so it shows at
  // the top.
  const int dx = sign * (along_x ? m.a : m.b), dy = sign * (along_x ? m.d : m.e);
  if (dx != 0) return dx > 0 ? Edge::Right : Edge::Left;
  return dy > 0 ? Edge::Bottom : Edge::Top;
}

CropFrame kept_frame(const CropRect& wanted, const ImageGrid& file, int tag) {
  const Point up = upright_size(file.width, file.height, tag);
  // The size is cut first, as the room left for the offsets depends on it.
  const int w = std::clamp(wanted.width, 1, std::max(1, up.x)), h = std::clamp(wanted.height, 1, std::max(1, up.y));
  const int x = std::clamp(wanted.x_offset, 0, std::max(0, up.x - w));
  const int y = std::clamp(wanted.y_offset, 0, std::max(0, up.y - h));
  const CropRect in_file = to_file(CropRect{w, h, x, y}, file.width, file.height, tag);
  CropFrame f;
  // Snapping only moves the frame toward 0, so with its size kept the far margins cannot fall
  // below 0.
  f.left = snap_down(in_file.x_offset, file.block_width);
  f.top = snap_down(in_file.y_offset, file.block_height);
  f.right_margin = file.width - (f.left + in_file.width);
  f.bottom_margin = file.height - (f.top + in_file.height);
  return f;
}

}  // namespace quiltwin
