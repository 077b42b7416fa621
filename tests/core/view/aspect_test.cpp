// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of a fixed aspect: exact as shown, the largest that fits, on the
// block grid, where the gravity asks.
#include "core/view/aspect.h"

#include <gtest/gtest.h>

#include "core/view/orientation.h"

namespace quiltwin {
namespace {

TEST(Aspect, ReadAndWritten) {
  EXPECT_EQ(parse_aspect("4:5"), (Aspect{4, 5}));
  EXPECT_EQ(parse_aspect("1920:1080"), std::nullopt);  // past 1000
  EXPECT_EQ(parse_aspect("16:10"), (Aspect{8, 5}));    // in lowest terms
  for (const char* bad : {"", "4", "4:", ":5", "0:5", "4:x", "-4:5", "4:5:6", "4/5"})
    EXPECT_EQ(parse_aspect(bad), std::nullopt) << bad;
  EXPECT_EQ(format_aspect({3, 2}), "3:2");
  EXPECT_EQ(parse_gravity("northwest"), Gravity::NorthWest);
  EXPECT_EQ(parse_gravity("centre"), std::nullopt);
}

TEST(Aspect, TheLargestExactFrameOnTheGrid) {
  const struct {
    int w, h, bw, bh, tag;
    Aspect aspect;
    Gravity gravity;
  } cases[] = {
      {6000, 4000, 16, 16, 1, {4, 5}, Gravity::Center},  {6000, 4000, 16, 16, 1, {4, 5}, Gravity::East},
      {6000, 4000, 16, 16, 6, {4, 5}, Gravity::Center},  {6000, 4000, 16, 16, 8, {16, 9}, Gravity::SouthWest},
      {4000, 6000, 16, 8, 1, {16, 9}, Gravity::South},   {4001, 2999, 8, 8, 1, {1, 1}, Gravity::Center},
      {227, 149, 16, 16, 3, {3, 2}, Gravity::NorthEast}, {227, 149, 16, 16, 5, {2, 3}, Gravity::NorthWest},
      {100, 68, 8, 8, 7, {5, 4}, Gravity::SouthEast},    {64, 48, 16, 16, 1, {4, 3}, Gravity::Center},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " tag " + std::to_string(c.tag) + " " +
                 format_aspect(c.aspect) + " gravity " + std::to_string(static_cast<int>(c.gravity)));
    const CropRect f = aspect_frame(c.w, c.h, c.aspect, c.gravity, c.bw, c.bh, c.tag);
    const CropRect shown = to_upright(f, c.w, c.h, c.tag);
    // Exact as shown, and the largest: one step more would not fit.
    EXPECT_EQ(shown.width * c.aspect.height, shown.height * c.aspect.width);
    const Point up = upright_size(c.w, c.h, c.tag);
    const int m = shown.width / c.aspect.width;
    EXPECT_TRUE((m + 1) * c.aspect.width > up.x || (m + 1) * c.aspect.height > up.y);
    // Inside, and on the file's grid.
    EXPECT_TRUE(f.x_offset >= 0 && f.y_offset >= 0 && f.x_offset + f.width <= c.w && f.y_offset + f.height <= c.h);
    EXPECT_EQ(f.x_offset % c.bw, 0);
    EXPECT_EQ(f.y_offset % c.bh, 0);
    // Where the gravity asks, as shown, within a block of it.
    const int gx = c.gravity == Gravity::East || c.gravity == Gravity::NorthEast || c.gravity == Gravity::SouthEast
                       ? up.x - shown.width
                   : c.gravity == Gravity::West || c.gravity == Gravity::NorthWest || c.gravity == Gravity::SouthWest
                       ? 0
                       : (up.x - shown.width) / 2;
    const int gy = c.gravity == Gravity::South || c.gravity == Gravity::SouthEast || c.gravity == Gravity::SouthWest
                       ? up.y - shown.height
                   : c.gravity == Gravity::North || c.gravity == Gravity::NorthEast || c.gravity == Gravity::NorthWest
                       ? 0
                       : (up.y - shown.height) / 2;
    const int bx = swaps_axes(c.tag) ? c.bh : c.bw, by = swaps_axes(c.tag) ? c.bw : c.bh;
    EXPECT_LE(std::abs(shown.x_offset - gx), bx / 2 + (gx == 0 || gx == up.x - shown.width ? bx : 0));
    EXPECT_LE(std::abs(shown.y_offset - gy), by / 2 + (gy == 0 || gy == up.y - shown.height ? by : 0));
  }
  // Not even 16 : 9 pixels: none.
  EXPECT_EQ(aspect_frame(15, 100, {16, 9}, Gravity::Center, 8, 8), CropRect{});
}

// A dragged frame becomes exact as shown, its left and top edges where
// they were, never past the image; a frame with no room stays as it is.
TEST(Aspect, ADraggedFrameKeepsItsCornerAndBecomesExact) {
  const ImageGrid g{200, 120, 16, 16};
  for (int tag : {1, 6}) {
    for (const CropRect drag : {CropRect{50, 90, 16, 0}, CropRect{150, 20, 32, 16}, CropRect{10, 10, 176, 96}}) {
      CropFrame f{drag.x_offset, drag.y_offset, g.width - drag.x_offset - drag.width,
                  g.height - drag.y_offset - drag.height};
      keep_aspect(f, {4, 5}, g, tag, false);
      const CropRect r = crop_rect_of(f, g.width, g.height);
      const CropRect shown = to_upright(r, g.width, g.height, tag);
      EXPECT_EQ(shown.width * 5, shown.height * 4) << tag;
      EXPECT_EQ(r.x_offset, drag.x_offset);
      EXPECT_EQ(r.y_offset, drag.y_offset);
      EXPECT_TRUE(r.x_offset + r.width <= g.width && r.y_offset + r.height <= g.height);
    }
  }
  CropFrame corner{192, 112, 0, 0};  // 8 x 8 left past the corner: 4 x 5 is all that fits
  keep_aspect(corner, {4, 5}, g, 1, false);
  EXPECT_EQ(crop_rect_of(corner, 200, 120), (CropRect{4, 5, 192, 112}));
  CropFrame none{192, 112, 0, 0};
  keep_aspect(none, {16, 9}, g, 1, false);  // 16 wide past 192: none fits
  EXPECT_EQ(none, (CropFrame{192, 112, 0, 0}));
}

TEST(Aspect, APresetKeepsTheCornerAndTheArea) {
  EXPECT_EQ(reshaped_frame({400, 300, 32, 16}, {1, 1}, 1000, 1000), (CropRect{346, 346, 32, 16}));
  EXPECT_EQ(reshaped_frame({400, 300, 32, 16}, {16, 9}, 320, 1000), (CropRect{320, 180, 32, 16}));  // room
  EXPECT_EQ(reshaped_frame({400, 300, 0, 0}, {}, 10, 10), (CropRect{400, 300, 0, 0}));              // free
}

}  // namespace
}  // namespace quiltwin
