// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/zoom.h"

#include <gtest/gtest.h>

#include "core/view/crop_frame.h"

namespace quiltwin {
namespace {

TEST(Zoom, ContentToImageAndBack) {
  struct Case {
    double zoom;
    int content, image, start;  // image under content; where that image pixel starts
  } cases[] = {
      {1.0 / 8, 17, 136, 17}, {1.0 / 8, 0, 0, 0},  {1.0 / 3, 10, 30, 10}, {1.0 / 3, 11, 33, 11},
      {1, 123, 123, 123},     {2, 7, 3, 6},        {2, 8, 4, 8},          {8, 63, 7, 56},
      {8, 64, 8, 64},         {1.0 / 3, -5, 0, 0},  // left of the image: its first pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image_coordinate(c.content, c.zoom), c.image) << c.zoom << " " << c.content;
    EXPECT_EQ(content_coordinate(c.image, c.zoom), c.start) << c.zoom << " " << c.image;
  }
  EXPECT_EQ(content_length(6000, 1.0 / 8), 750);
  EXPECT_EQ(content_length(1001, 1.0 / 3), 334);  // the odd pixel still shows
  EXPECT_EQ(content_length(5, 1.0 / 16), 1);
}

TEST(Zoom, StepsAndFit) {
  EXPECT_DOUBLE_EQ(next_zoom(1, 1), 1.5);
  EXPECT_DOUBLE_EQ(next_zoom(1, -1), 2.0 / 3);
  EXPECT_DOUBLE_EQ(next_zoom(0.3, 1), 1.0 / 3);  // from a fit between steps
  EXPECT_DOUBLE_EQ(next_zoom(0.3, -1), 1.0 / 4);
  EXPECT_DOUBLE_EQ(next_zoom(8, 1), 8);
  EXPECT_DOUBLE_EQ(next_zoom(1.0 / 16, -1), 1.0 / 16);
  EXPECT_DOUBLE_EQ(fit_zoom(8000, 6000, 1600, 1000), 1.0 / 6);
  EXPECT_DOUBLE_EQ(fit_zoom(100, 50, 400, 400), 4);
  // A panorama fits however low that takes, and zooming out stays there.
  EXPECT_DOUBLE_EQ(fit_zoom(24000, 3008, 1000, 700), 1.0 / 24);
  EXPECT_DOUBLE_EQ(next_zoom(1.0 / 24, -1), 1.0 / 24);
  EXPECT_DOUBLE_EQ(next_zoom(1.0 / 24, 1), 1.0 / 16);
  EXPECT_DOUBLE_EQ(fit_zoom(100000, 10, 100, 100), 1.0 / 256);
  EXPECT_EQ(reduction_covering(1.0 / 6), 4);  // 48 MP into 1600 x 1000: a quarter still covers it
  EXPECT_EQ(reduction_covering(1.0 / 8), 8);
  EXPECT_EQ(reduction_covering(0.6), 1);
}

// The grips stay 4 screen pixels wide either side when zoomed out, and the
// snapping works on image pixels whatever the zoom.
TEST(Zoom, GripsAndSnapping) {
  EXPECT_EQ(grip_tolerance(1), 1);
  EXPECT_EQ(grip_tolerance(1.0 / 4), 16);
  EXPECT_EQ(grip_tolerance(2), 2);
  EXPECT_EQ(grip_tolerance(8), 1);
  const ImageGrid g{1000, 600, 16, 16};
  CropFrame f{160, 80, 1000 - 480, 600 - 320};  // 320x240+160+80
  // At 1/4 a pointer 3 screen pixels left of the left edge is 12 image pixels off.
  const Point near_left{160 - 12, 200};
  EXPECT_EQ(hit_test_grip(f, near_left, g.width, g.height, grip_tolerance(1.0 / 4)), FrameGrip::Left);
  EXPECT_EQ(hit_test_grip(f, near_left, g.width, g.height, grip_tolerance(1)), FrameGrip::None);
  // A frame drawn from content (40, 20) to (120, 80) at 1/4 and at 2.
  for (double zoom : {1.0 / 4, 2.0}) {
    CropFrame drawn;
    const Point a{image_coordinate(40, zoom), image_coordinate(20, zoom)};
    const Point b{image_coordinate(120, zoom), image_coordinate(80, zoom)};
    start_new_frame(drawn, a, b, g, true);
    const CropRect r = crop_rect_of(drawn, g.width, g.height);
    EXPECT_EQ(r.x_offset % 16, 0) << zoom;
    EXPECT_EQ((r.x_offset + r.width) % 16, 0) << zoom;  // endpoint snap: whole blocks
  }
  EXPECT_FALSE(grid_drawn(16, 1.0 / 8));
  EXPECT_TRUE(grid_drawn(16, 1.0 / 4));
}

}  // namespace
}  // namespace quiltwin
