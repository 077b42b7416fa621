// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/crop_frame.h"

#include <gtest/gtest.h>

namespace quiltwin {
namespace {

const ImageGrid kGrid{100, 60, 16, 16};

std::string spec(const CropFrame& f) { return format_cropspec(crop_rect_of(f, kGrid.width, kGrid.height)); }

struct DragCase {
  Point press, to;
  bool snap;
  const char* expect;
};

TEST(CropFrame, NewFrameDrags) {
  const DragCase cases[] = {
      {{37, 5}, {50, 20}, true, "32x32+32+0"},
      {{37, 5}, {50, 20}, false, "19x21+32+0"},
      {{37, 20}, {10, 2}, false, "1x1+32+16"},
      {{37, 20}, {10, 2}, true, "16x16+32+16"},
      {{99, 59}, {150, 90}, true, "4x12+96+48"},
      {{120, 70}, {130, 80}, false, "4x12+96+48"},  // press outside the image clamps
  };
  for (const DragCase& c : cases) {
    CropFrame f;
    start_new_frame(f, c.press, c.to, kGrid, c.snap);
    EXPECT_EQ(spec(f), c.expect);
    EXPECT_EQ(f.left % 16, 0);
    EXPECT_EQ(f.top % 16, 0);
  }
  CropFrame f;
  start_new_frame(f, {37, 5}, {37, 5}, kGrid, false);
  extend_new_frame(f, {70, 40}, kGrid, false);
  EXPECT_EQ(spec(f), "39x41+32+0");
}

TEST(CropFrame, InitialFrameAndPendingSize) {
  CropFrame f = initial_frame(false, 208, 208);
  EXPECT_EQ(spec(f), "100x60+0+0");
  f = initial_frame(true, 208, 208);
  resolve_pending(f, 100, 60);
  EXPECT_EQ(spec(f), "100x60+0+0");
  f = initial_frame(true, 40, 30);
  resolve_pending(f, 100, 60);
  EXPECT_EQ(spec(f), "40x30+0+0");
}

TEST(CropFrame, CenterFrameAtStaysOnGridAndInside) {
  CropFrame f{0, 0, 68, 28};  // 32x32+0+0
  center_frame_at(f, {95, 50}, kGrid);
  EXPECT_EQ(spec(f), "32x32+64+16");
  EXPECT_EQ(f.bottom_margin, 12);
  center_frame_at(f, {3, 2}, kGrid);
  EXPECT_EQ(spec(f), "32x32+0+0");
}

TEST(CropFrame, DefinedFrameIsClampedAndWrittenBack) {
  CropFrame f{32, 0, 36, 28};
  CropRect v{208, 208, -1, -1};
  apply_defined_frame(f, v, kGrid);
  EXPECT_EQ(spec(f), "100x60+0+0");
  EXPECT_EQ(v, (CropRect{100, 60, -1, -1}));

  f = CropFrame{};
  v = {50, 20, 37, 0};
  apply_defined_frame(f, v, kGrid);
  EXPECT_EQ(v.x_offset, 32);
  EXPECT_EQ(spec(f), "50x20+32+0");

  for (int bad_x : {150, -1}) {
    f = CropFrame{16, 0, 0, 0};
    v = {0, 10, bad_x, 0};
    apply_defined_frame(f, v, kGrid);
    EXPECT_EQ(v.x_offset, bad_x);
    EXPECT_EQ(v.width, 1);
    EXPECT_EQ(spec(f), "1x10+16+0");
  }

  // A frame that would leave the image moves left, but the stored offset stays.
  f = CropFrame{};
  v = {50, 10, 80, 0};
  apply_defined_frame(f, v, kGrid);
  EXPECT_EQ(v.x_offset, 80);
  EXPECT_EQ(spec(f), "50x10+48+0");
  EXPECT_EQ(f.right_margin, 2);
}

TEST(CropFrame, GripHitOrder) {
  const CropFrame f{32, 0, 36, 28};  // 32x32+32+0: last column 63, last row 31
  struct {
    Point p;
    FrameGrip g;
  } cases[] = {
      {{33, 50}, FrameGrip::Left},    {{33, 1}, FrameGrip::TopLeft},     {{63, 31}, FrameGrip::BottomRight},
      {{62, 0}, FrameGrip::TopRight}, {{31, 32}, FrameGrip::BottomLeft}, {{45, 1}, FrameGrip::Top},
      {{64, 20}, FrameGrip::Right},   {{80, 30}, FrameGrip::Bottom},     {{45, 15}, FrameGrip::None},
      {{30, 20}, FrameGrip::None},
  };
  for (auto c : cases) EXPECT_EQ(hit_test_grip(f, c.p, 100, 60), c.g) << c.p.x << "," << c.p.y;
  // The whole image: the borders are the grips.
  EXPECT_EQ(hit_test_grip(CropFrame{}, {99, 59}, 100, 60), FrameGrip::BottomRight);
}

TEST(CropFrame, GripDrags) {
  CropFrame f{32, 0, 36, 28};
  EXPECT_TRUE(drag_grip(f, FrameGrip::Left, {90, 10}, kGrid, true));
  EXPECT_EQ(spec(f), "16x32+48+0");

  f = {32, 0, 36, 28};
  EXPECT_TRUE(drag_grip(f, FrameGrip::Right, {5, 10}, kGrid, false));
  EXPECT_EQ(spec(f), "1x32+32+0");

  f = {32, 0, 36, 28};
  EXPECT_TRUE(drag_grip(f, FrameGrip::BottomRight, {70, 40}, kGrid, true));
  EXPECT_EQ(spec(f), "48x48+32+0");
  EXPECT_FALSE(drag_grip(f, FrameGrip::BottomRight, {75, 44}, kGrid, true));  // same block ends
  EXPECT_EQ(spec(f), "48x48+32+0");

  // Corner edges are computed from the frame before the step.
  f = {32, 16, 36, 12};  // 32x32+32+16
  EXPECT_TRUE(drag_grip(f, FrameGrip::TopLeft, {99, 59}, kGrid, true));
  EXPECT_EQ(spec(f), "16x16+48+32");
}

// A new image under the frame (a paste): the frame keeps its rectangle as
// far as the new image reaches; a pending size stays pending.
TEST(CropFrame, KeptWhenTheImageChangesSize) {
  struct {
    CropFrame before;
    int old_w, old_h, new_w, new_h;
    CropRect after;
  } cases[] = {
      {{8, 8, 16, 8}, 40, 30, 100, 60, {16, 14, 8, 8}},    // larger: the same rectangle
      {{16, 16, 4, 4}, 64, 64, 40, 40, {24, 24, 16, 16}},  // smaller: cut at its edges
      {{48, 32, 0, 0}, 64, 64, 40, 20, {40, 20, 0, 0}},    // its corner outside: from the origin
      {{0, 0, 0, 0}, 64, 48, 32, 32, {32, 32, 0, 0}},      // the whole image stays the whole image
  };
  for (auto c : cases) {
    CropFrame f = c.before;
    keep_frame_on_resize(f, c.old_w, c.old_h, c.new_w, c.new_h);
    EXPECT_EQ(crop_rect_of(f, c.new_w, c.new_h), c.after) << format_cropspec(c.after);
  }
  CropFrame pending = initial_frame(true, 208, 208);
  keep_frame_on_resize(pending, 64, 64, 300, 300);
  resolve_pending(pending, 300, 300);
  EXPECT_EQ(crop_rect_of(pending, 300, 300), (CropRect{208, 208, 0, 0}));
}

}  // namespace
}  // namespace quiltwin
