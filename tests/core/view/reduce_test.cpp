// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/view/reduce.h"

#include <gtest/gtest.h>

#include <atomic>

namespace quiltwin {
namespace {

// A 24-bit bitmap whose picture row y, column x has blue = f(x, y), and
// green and red after it.
template <class F>
DibHandle picture(int w, int h, F f) {
  DibHandle d = allocate_dib(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 24);
  const std::uint64_t stride = dib_stride(d->data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = dib_pixels(d->data()) + std::uint64_t(h - 1 - y) * stride + 3 * x;  // bottom-up
      p[0] = static_cast<std::uint8_t>(f(x, y));
      p[1] = 7;
      p[2] = 200;
    }
  return d;
}

int blue(const ReducedPicture& r, int x, int y) { return r.pixels[std::size_t(y) * r.stride + 3 * std::size_t(x)]; }

TEST(Reduce, EachPixelIsTheMeanOfTheAreaItCovers) {
  // Halved: 2 x 2 blocks, top row first.
  DibHandle d = picture(4, 2, [](int x, int y) { return x * 10 + y * 100; });
  ReducedPicture r = reduce_picture(*d, 2, 1);
  ASSERT_EQ(r.width, 2);
  EXPECT_EQ(blue(r, 0, 0), 55);  // (0 + 10 + 100 + 110) / 4
  EXPECT_EQ(blue(r, 1, 0), 75);
  EXPECT_EQ(r.pixels[1], 7);
  EXPECT_EQ(r.pixels[2], 200);
  // Three columns into two: the middle one is shared half and half.
  d = picture(3, 1, [](int x, int) { return x * 90; });
  r = reduce_picture(*d, 2, 1);
  EXPECT_EQ(blue(r, 0, 0), 30);   // (0 + 45) / 1.5
  EXPECT_EQ(blue(r, 1, 0), 150);  // (45 + 180) / 1.5
  // Rows likewise, and the picture's top row comes first.
  d = picture(1, 3, [](int, int y) { return y * 90; });
  r = reduce_picture(*d, 1, 2);
  EXPECT_EQ(blue(r, 0, 0), 30);
  EXPECT_EQ(blue(r, 0, 1), 150);
  // The same size is a copy; a flat picture stays flat at any reduction.
  d = picture(37, 23, [](int x, int y) { return (x * 7 + y * 13) % 256; });
  r = reduce_picture(*d, 37, 23);
  EXPECT_EQ(blue(r, 36, 22), (36 * 7 + 22 * 13) % 256);
  d = picture(1001, 333, [](int, int) { return 77; });
  r = reduce_picture(*d, 97, 41);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 97; ++x) ASSERT_EQ(blue(r, x, y), 77) << x << "," << y;
}

TEST(Reduce, IndexedPicturesGoThroughTheirColours) {
  DibHandle d = allocate_dib(2, 1, 8);
  std::uint8_t* table = d->data() + 40;  // blue, green, red, unused
  table[4 * 1] = 100;
  table[4 * 2 + 2] = 50;
  dib_pixels(d->data())[0] = 1;
  dib_pixels(d->data())[1] = 2;
  const ReducedPicture r = reduce_picture(*d, 1, 1);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.pixels[0], 50);
  EXPECT_EQ(r.pixels[2], 25);
}

TEST(Reduce, NothingWhenCancelledOrNotAReduction) {
  DibHandle d = picture(8, 8, [](int, int) { return 1; });
  const std::atomic<bool> cancel{true};
  EXPECT_TRUE(reduce_picture(*d, 4, 4, &cancel).empty());
  EXPECT_TRUE(reduce_picture(*d, 9, 4).empty());
  EXPECT_TRUE(reduce_picture(*d, 0, 4).empty());
  DibHandle mono = allocate_dib(8, 8, 1);
  EXPECT_TRUE(reduce_picture(*mono, 4, 4).empty());
}

}  // namespace
}  // namespace quiltwin
