// SPDX-License-Identifier: GPL-3.0-or-later
// The upright picture of every orientation tag against its definition,
// pixel by pixel: a rectangle of the file's pixels maps to exactly the
// upright pixels that show them, and back.
#include "core/view/orientation.h"

#include <gtest/gtest.h>

namespace quiltwin {
namespace {

// The file pixel an upright pixel shows, as the Exif tag defines it.
Point shows(int tag, int u, int v, int w, int h) {
  switch (tag) {
    case 2:
      return {w - 1 - u, v};
    case 3:
      return {w - 1 - u, h - 1 - v};
    case 4:
      return {u, h - 1 - v};
    case 5:
      return {v, u};
    case 6:
      return {v, h - 1 - u};
    case 7:
      return {w - 1 - v, h - 1 - u};
    case 8:
      return {w - 1 - v, u};
    default:
      return {u, v};
  }
}

TEST(Orientation, EveryTagMapsExactlyThePixelsItShows) {
  const int w = 7, h = 4;
  const CropRect file{3, 2, 2, 1};  // x 2..4, y 1..2
  for (int tag = 0; tag <= 9; ++tag) {
    SCOPED_TRACE(tag);
    const Point size = upright_size(w, h, tag);
    const CropRect up = to_upright(file, w, h, tag);
    for (int v = 0; v < size.y; ++v)
      for (int u = 0; u < size.x; ++u) {
        const Point p = shows(tag >= 2 && tag <= 8 ? tag : 1, u, v, w, h);
        const bool in_file = p.x >= file.x_offset && p.x < file.x_offset + file.width && p.y >= file.y_offset &&
                             p.y < file.y_offset + file.height;
        const bool in_upright =
            u >= up.x_offset && u < up.x_offset + up.width && v >= up.y_offset && v < up.y_offset + up.height;
        EXPECT_EQ(in_file, in_upright) << u << "," << v;
        const Point back = to_file(Point{u, v}, w, h, tag);
        EXPECT_EQ(back.x, p.x);
        EXPECT_EQ(back.y, p.y);
      }
    const CropRect again = to_file(up, w, h, tag);
    EXPECT_TRUE(again == file);
    EXPECT_EQ(swaps_axes(tag), size.x == h && tag >= 5 && tag <= 8);
  }
}

// An edge of the file shows where the upright picture has the pixels of
// that edge: the right edge of a photo stored turned a quarter (tag 6) is
// the picture's bottom.
TEST(Orientation, EdgesShowWhereTheirPixelsDo) {
  const int w = 7, h = 4;
  for (int tag = 1; tag <= 8; ++tag) {
    SCOPED_TRACE(tag);
    const Point size = upright_size(w, h, tag);
    const struct {
      Edge edge;
      CropRect strip;  // the file's pixels along it
    } edges[] = {{Edge::Left, {1, h, 0, 0}},
                 {Edge::Top, {w, 1, 0, 0}},
                 {Edge::Right, {1, h, w - 1, 0}},
                 {Edge::Bottom, {w, 1, 0, h - 1}}};
    for (const auto& e : edges) {
      const CropRect up = to_upright(e.strip, w, h, tag);
      const Edge shown =
          up.width == 1 ? (up.x_offset == 0 ? Edge::Left : Edge::Right) : (up.y_offset == 0 ? Edge::Top : Edge::Bottom);
      EXPECT_EQ(shown_edge(e.edge, tag), shown) << static_cast<int>(e.edge);
      EXPECT_TRUE(up.width == 1 ? up.x_offset == 0 || up.x_offset == size.x - 1
                                : up.y_offset == 0 || up.y_offset == size.y - 1);
    }
  }
  EXPECT_EQ(shown_edge(Edge::Right, 6), Edge::Bottom);
  EXPECT_EQ(shown_edge(Edge::Bottom, 6), Edge::Left);
}

// A frame kept while stepping stays where it is shown, whatever each photo's
// tag: moved inside a smaller picture, cut where the picture is smaller
// than it, on the new file's block grid, and its size back on a larger one.
TEST(Orientation, AKeptFrameStaysWhereItIsShown) {
  const struct {
    CropRect wanted;  // upright
    ImageGrid file;
    int tag;
    CropRect shown;  // where it lands, upright
  } cases[] = {
      {{64, 48, 32, 16}, {200, 100, 16, 16}, 1, {64, 48, 32, 16}},    // fits: as it was
      {{64, 48, 40, 16}, {100, 200, 16, 16}, 6, {64, 48, 40, 16}},    // stored turned: the same place shown
      {{64, 48, 150, 16}, {200, 100, 16, 16}, 1, {64, 48, 128, 16}},  // beyond the right edge: moved in, onto the grid
      {{300, 48, 0, 0}, {200, 100, 16, 16}, 1, {200, 48, 0, 0}},      // wider than the photo: cut
      {{64, 48, 20, 20}, {200, 100, 16, 16}, 1, {64, 48, 16, 16}},    // onto the grid, its size kept
  };
  for (const auto& c : cases) {
    const CropFrame f = kept_frame(c.wanted, c.file, c.tag);
    const CropRect file = crop_rect_of(f, c.file.width, c.file.height);
    EXPECT_EQ(to_upright(file, c.file.width, c.file.height, c.tag), c.shown) << format_cropspec(c.shown);
    EXPECT_EQ(f.left % c.file.block_width, 0);
    EXPECT_EQ(f.top % c.file.block_height, 0);
  }
  // On a tag 6 photo the file's grid runs along the picture's other axis,
  // from its right: the frame 20 pixels from the left shown starts at y =
  // 116 in the file, which goes up to 112, so it shows 4 pixels further
  // right (and 4 up, as in any photo).
  const CropFrame turned = kept_frame({64, 48, 20, 20}, {100, 200, 16, 16}, 6);
  const CropRect shown = to_upright(crop_rect_of(turned, 100, 200), 100, 200, 6);
  EXPECT_EQ(shown, (CropRect{64, 48, 24, 16}));
}

}  // namespace
}  // namespace quiltwin
