// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/crop_frame.h"

#include <algorithm>

namespace quiltwin {

// Edits a crop frame held as near edges on the block grid and margins to the far borders, one axis
// at a time. A size defined before the image is known is stored as a negated margin, and
// resolve_pending must turn it into a real one before the frame is measured or dragged. Near edges
// go through snap_down, far edges through far_edge or, when the size is to be kept, fit_span.
CropFrame initial_frame(bool define_frame, int defined_width, int defined_height) {
  CropFrame f;
  if (define_frame) {
    f.right_margin = -defined_width;
    f.bottom_margin = -defined_height;
  }
  return f;
}

// A defined width of 300 is held as -300 and becomes margin 700 in an image 1000 wide, or 0 in one
// 200 wide. This gives the wanted width while left is 0, as initial_frame leaves it. Margins
// already resolved are not negative, so a second call changes nothing.
void resolve_pending(CropFrame& f, int w, int h) {
  if (f.right_margin < 0) f.right_margin = std::max(f.right_margin + w, 0);
  if (f.bottom_margin < 0) f.bottom_margin = std::max(f.bottom_margin + h, 0);
}

int last_column(const CropFrame& f, int w) { return w - f.right_margin - 1; }
int last_row(const CropFrame& f, int h) { return h - f.bottom_margin - 1; }

// Needs resolved margins: a pending one would be added to the size instead of taken off.
CropRect crop_rect_of(const CropFrame& f, int w, int h) {
  return {w - f.left - f.right_margin, h - f.top - f.bottom_margin, f.left, f.top};
}

namespace {

void keep_axis(int& near_edge, int& margin, int old_size, int new_size) {
  if (margin < 0) return;  // still pending: resolved against the new size
  // The end is exclusive: old size 100 with margin 24 ends at 76. A new size of 200 then gives
  // margin 124, and one of 60 cuts the frame at margin 0.
  const int end = std::max(near_edge, old_size - margin);
  // A frame wholly past the new border restarts at 0, and its end clamps to new_size, so it covers
  // the whole axis. This also keeps the clamp's lower bound from passing its upper one.
  if (near_edge >= new_size) near_edge = 0;
  margin = new_size - std::clamp(end, near_edge, new_size);
}

}  // namespace

void keep_frame_on_resize(CropFrame& f, int old_w, int old_h, int new_w, int new_h) {
  keep_axis(f.left, f.right_margin, old_w, new_w);
  keep_axis(f.top, f.bottom_margin, old_h, new_h);
}

void start_new_frame(CropFrame& f, Point anchor, Point current, const ImageGrid& g, bool snap) {
  // The near edges are set first because extend_new_frame measures the far ones from them. They go
  // on the grid whatever snap says; snap concerns far edges only.
  f.left = snap_down(std::min(anchor.x, g.width - 1), g.block_width);
  f.top = snap_down(std::min(anchor.y, g.height - 1), g.block_height);
  extend_new_frame(f, current, g, snap);
}

namespace {

// The far edge's last pixel for a pointer coordinate: not before the near
// edge, at a block's end when snapping, inside the image.
int far_edge(int v, int near_edge, int block, int size, bool snap) {
  v = std::max(v, near_edge);
  if (snap) v = block_end(v, block);
  // Limited last, since a block's end can lie past the border: with blocks of 16 and size 100, 98
  // snaps to 111 and comes back to 99.
  return std::min(v, size - 1);
}

// Places a span of the given size at start, or against the far border when
// it would leave the image; returns the far margin.
int fit_span(int& start, int span, int block, int size) {
  int margin = size - span - start;
  if (margin < 0) {
    // Size 100, span 30, start 80 and block 16 give margin -10, so start becomes 64 and the margin
    // 6, the remainder lost by snapping. The span must not exceed the size.
    start = snap_down(size - span, block);
    margin = (size - span) % block;
  }
  return margin;
}

}  // namespace

void extend_new_frame(CropFrame& f, Point c, const ImageGrid& g, bool snap) {
  f.right_margin = g.width - far_edge(c.x, f.left, g.block_width, g.width, snap) - 1;
  f.bottom_margin = g.height - far_edge(c.y, f.top, g.block_height, g.height, snap) - 1;
}

[[nodiscard]] bool drag_grip(CropFrame& f, FrameGrip grip, Point c, const ImageGrid& g, bool snap) {
  const bool left = grip == FrameGrip::Left || grip == FrameGrip::TopLeft || grip == FrameGrip::BottomLeft;
  const bool top = grip == FrameGrip::Top || grip == FrameGrip::TopLeft || grip == FrameGrip::TopRight;
  const bool right = grip == FrameGrip::Right || grip == FrameGrip::TopRight || grip == FrameGrip::BottomRight;
  const bool bottom = grip == FrameGrip::Bottom || grip == FrameGrip::BottomRight || grip == FrameGrip::BottomLeft;
  // Changes go into a copy, so each edge is limited by the opposite edge as it was before the
  // drag. A corner grip sets two flags and moves both axes.
  CropFrame n = f;
  if (left) n.left = snap_down(std::min(c.x, last_column(f, g.width)), g.block_width);
  if (top) n.top = snap_down(std::min(c.y, last_row(f, g.height)), g.block_height);
  if (right) n.right_margin = g.width - far_edge(c.x, f.left, g.block_width, g.width, snap) - 1;
  if (bottom) n.bottom_margin = g.height - far_edge(c.y, f.top, g.block_height, g.height, snap) - 1;
  // Compared after snapping: with blocks of 16, moving the left edge's pointer from 33 to 40
  // leaves it at 32 and reports no change.
  if (n.left == f.left && n.top == f.top && n.right_margin == f.right_margin && n.bottom_margin == f.bottom_margin)
    return false;
  f = n;
  return true;
}

void center_frame_at(CropFrame& f, Point p, const ImageGrid& g) {
  const CropRect r = crop_rect_of(f, g.width, g.height);
  const int l = p.x - r.width / 2, t = p.y - r.height / 2;
  // Negative values are caught first because snap_down rounds them toward zero, not down to the
  // image's edge: -20 with blocks of 16 would give -16.
  f.left = l < 0 ? 0 : snap_down(l, g.block_width);
  f.top = t < 0 ? 0 : snap_down(t, g.block_height);
  f.right_margin = fit_span(f.left, r.width, g.block_width, g.width);
  f.bottom_margin = fit_span(f.top, r.height, g.block_height, g.height);
}

void apply_defined_frame(CropFrame& f, CropRect& v, const ImageGrid& g) {
  if (v.x_offset >= 0 && v.x_offset < g.width) {
    v.x_offset = snap_down(v.x_offset, g.block_width);
    f.left = v.x_offset;
  }
  if (v.y_offset >= 0 && v.y_offset < g.height) {
    v.y_offset = snap_down(v.y_offset, g.block_height);
    f.top = v.y_offset;
  }
  // Clamped before fit_span, which would otherwise place the start below 0 for a span larger than
  // the image.
  v.width = std::clamp(v.width, 1, g.width);
  v.height = std::clamp(v.height, 1, g.height);
  f.right_margin = fit_span(f.left, v.width, g.block_width, g.width);
  f.bottom_margin = fit_span(f.top, v.height, g.block_height, g.height);
}

FrameGrip hit_test_grip(const CropFrame& f, Point p, int w, int h, int tolerance) {
  auto near = [tolerance](int d) { return d >= -tolerance && d <= tolerance; };
  const bool l = near(p.x - f.left), r = near(p.x - last_column(f, w));
  const bool t = near(p.y - f.top), b = near(p.y - last_row(f, h));
  // Corners come before sides, as a point near a corner matches both of its sides. In a frame so
  // small that opposite edges both match, the top left wins.
  if (l && t) return FrameGrip::TopLeft;
  if (r && t) return FrameGrip::TopRight;
  if (r && b) return FrameGrip::BottomRight;
  if (l && b) return FrameGrip::BottomLeft;
  if (l) return FrameGrip::Left;
  if (t) return FrameGrip::Top;
  if (r) return FrameGrip::Right;
  if (b) return FrameGrip::Bottom;
  return FrameGrip::None;
}

}  // namespace quiltwin
