// SPDX-License-Identifier: GPL-3.0-or-later
// The crop frame of a view: left and top edges on the block grid, free width
// and height, stored as the distances to the image's right and bottom
// borders.
#pragma once

#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

struct CropFrame {
  int left = 0;
  int top = 0;
  int right_margin = 0;   // negative: a pending width not yet applied
  int bottom_margin = 0;  // negative: a pending height
  bool operator==(const CropFrame& o) const {
    return left == o.left && top == o.top && right_margin == o.right_margin && bottom_margin == o.bottom_margin;
  }
};

enum class FrameGrip { None, Left, Top, Right, Bottom, TopLeft, TopRight, BottomRight, BottomLeft };

struct ImageGrid {
  int width;   // W
  int height;  // H
  int block_width;
  int block_height;
};

struct Point {
  int x;
  int y;
};

inline int snap_down(int v, int b) { return v - v % b; }
inline int block_end(int v, int b) { return v - v % b + b - 1; }

CropFrame initial_frame(bool define_frame, int defined_width, int defined_height);
void resolve_pending(CropFrame& f, int image_width, int image_height);
CropRect crop_rect_of(const CropFrame& f, int image_width, int image_height);
int last_column(const CropFrame& f, int image_width);
int last_row(const CropFrame& f, int image_height);

void start_new_frame(CropFrame& f, Point anchor, Point current, const ImageGrid& g, bool snap);
void extend_new_frame(CropFrame& f, Point current, const ImageGrid& g, bool snap);
// True when the frame changed.
[[nodiscard]] bool drag_grip(CropFrame& f, FrameGrip grip, Point current, const ImageGrid& g, bool snap);
void center_frame_at(CropFrame& f, Point p, const ImageGrid& g);
// values: the defined frame, in and out (normalised values written back).
void apply_defined_frame(CropFrame& f, CropRect& values, const ImageGrid& g);
// The image under the frame changed size (a paste): the frame keeps its
// place and size as far as the new image reaches.
void keep_frame_on_resize(CropFrame& f, int old_width, int old_height, int new_width, int new_height);
FrameGrip hit_test_grip(const CropFrame& f, Point p, int image_width, int image_height, int tolerance = 1);

}  // namespace quiltwin
