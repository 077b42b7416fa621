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

}  // namespace
}  // namespace quiltwin
