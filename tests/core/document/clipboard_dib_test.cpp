// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/clipboard_dib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quiltwin {
namespace {

// Checks the way between a bitmap block in memory and BMP data as other programs paste it.
// bmp_file_from_dib puts a file header before a block, and dib_from_pasted_bmp accepts data with
// or without that header and returns a block, or an empty handle when sizes and counts do not fit
// the data. The tests build headers by hand, append a colour table and rows in that order, and
// look at the pixels that come out.
TEST(ClipboardDib, BmpRoundTripKeepsTheBlock) {
  DibHandle d = allocate_dib(5, 3, 24);
  // Starts behind the 40-byte header, which has to stay valid. A row of 5 pixels has 15 bytes and
  // is padded to 16, so the pattern and the comparison below cover the padding too.
  for (std::size_t i = 40; i < d->size(); ++i) d->data()[i] = static_cast<std::uint8_t>(i);
  const std::vector<std::uint8_t> bmp = bmp_file_from_dib(*d);
  ASSERT_EQ(bmp.size(), 14 + d->size());
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[10], 14 + 40);  // pixel data offset
  DibHandle back = dib_from_pasted_bmp(bmp.data(), bmp.size());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), d->size());
  EXPECT_EQ(std::memcmp(back->data(), d->data(), d->size()), 0);
}

// Builds a bare 40-byte info header without the file header, fields in little-endian order. A
// negative height passes through the cast as two's complement, and the fields not set here stay
// zero, among them the compression.
std::vector<std::uint8_t> header(std::int32_t w, std::int32_t h, int bits, std::uint32_t colours = 0) {
  std::vector<std::uint8_t> b(40, 0);
  auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, static_cast<std::uint32_t>(w), 4);
  put(8, static_cast<std::uint32_t>(h), 4);
  put(12, 1, 2);
  put(14, bits, 2);
  put(32, colours, 4);
  return b;
}

TEST(ClipboardDib, OtherDepthsBecomeTwentyFourBits) {
  // 1 bit, two colours: black and red; one row of 9 pixels 10000000 1.......
  std::vector<std::uint8_t> mono = header(9, 1, 1);
  const std::uint8_t table[8] = {0, 0, 0, 0, 0, 0, 255, 0};
  mono.insert(mono.end(), table, table + 8);
  // The highest bit is the leftmost pixel, so the two set bits are pixels 0 and 8, and pixel 8
  // comes from the second byte.
  const std::uint8_t row[4] = {0x80, 0x80, 0, 0};
  mono.insert(mono.end(), row, row + 4);
  DibHandle d = dib_from_pasted_bmp(mono.data(), mono.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(dib_bit_count(d->data()), 24);
  const std::uint8_t* px = dib_pixels(d->data());
  EXPECT_EQ(px[2], 255);  // pixel 0 red
  EXPECT_EQ(px[5], 0);    // pixel 1 black
  EXPECT_EQ(px[8 * 3 + 2], 255);

  // 32 bits: blue, green, red, unused.
  std::vector<std::uint8_t> wide = header(2, 1, 32);
  // The fourth byte of each pixel has to go: 8 bytes of row become 6, in the same blue, green, red
  // order.
  const std::uint8_t pixels[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  wide.insert(wide.end(), pixels, pixels + 8);
  d = dib_from_pasted_bmp(wide.data(), wide.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(std::memcmp(dib_pixels(d->data()), "\1\2\3\4\5\6", 6), 0);
}

TEST(ClipboardDib, ForgedDataIsRefused) {
  std::vector<std::uint8_t> tall = header(100, 10000, 24);
  // The header asks for 10000 rows of 300 bytes, but 64 bytes follow it.
  tall.resize(tall.size() + 64);
  EXPECT_FALSE(dib_from_pasted_bmp(tall.data(), tall.size()));
  std::vector<std::uint8_t> indices = header(4, 1, 8, 300);  // more colours than 8 bits have
  // There is room for the 300 entries and one row of 4 bytes, so the refusal comes from the count
  // and not from data that is too short.
  indices.resize(indices.size() + 300 * 4 + 4);
  EXPECT_FALSE(dib_from_pasted_bmp(indices.data(), indices.size()));
  const std::uint8_t tiny[3] = {'B', 'M', 0};
  EXPECT_FALSE(dib_from_pasted_bmp(tiny, sizeof tiny));
  EXPECT_FALSE(dib_from_pasted_bmp(nullptr, 0));
}

TEST(ClipboardDib, IndexPastTheTableShowsTheFirstColour) {
  std::vector<std::uint8_t> four = header(2, 1, 4, 2);
  const std::uint8_t table[8] = {9, 9, 9, 0, 7, 7, 7, 0};
  four.insert(four.end(), table, table + 8);
  // The high half of the byte is the left pixel. Index 1 gives 7; index 15 lies past the two
  // entries and gives the 9 of entry 0.
  const std::uint8_t row[4] = {0x1F, 0, 0, 0};  // indices 1 and 15
  four.insert(four.end(), row, row + 4);
  DibHandle d = dib_from_pasted_bmp(four.data(), four.size());
  ASSERT_TRUE(d);
  const std::uint8_t* px = dib_pixels(d->data());
  EXPECT_EQ(px[0], 7);
  EXPECT_EQ(px[3], 9);
}

// Rows stored top-down (a negative height, as many programs paste them)
// come out bottom-up, every depth alike.
TEST(ClipboardDib, TopDownRowsComeOutBottomUp) {
  const struct {
    int bits;
    std::vector<std::uint8_t> table, top, bottom;  // rows padded to 4 bytes
    std::uint8_t top_blue, bottom_blue;            // pixel 0 as blue, green, red
  } cases[] = {
      {24, {}, {1, 2, 3, 0}, {4, 5, 6, 0}, 1, 4},
      {8, {10, 10, 10, 0, 20, 20, 20, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, 20, 10},
      {1, {30, 30, 30, 0, 40, 40, 40, 0}, {0x80, 0, 0, 0}, {0, 0, 0, 0}, 40, 30},
      {32, {}, {7, 8, 9, 0}, {11, 12, 13, 0}, 7, 11},
  };
  for (const auto& c : cases) {
    // The height of -2 marks two rows stored from the top. A table of 8 bytes gives a count of 2,
    // an empty one gives 0.
    std::vector<std::uint8_t> b = header(1, -2, c.bits, static_cast<std::uint32_t>(c.table.size() / 4));
    b.insert(b.end(), c.table.begin(), c.table.end());
    b.insert(b.end(), c.top.begin(), c.top.end());
    b.insert(b.end(), c.bottom.begin(), c.bottom.end());
    DibHandle d = dib_from_pasted_bmp(b.data(), b.size());
    ASSERT_TRUE(d) << c.bits;
    EXPECT_EQ(dib_height(d->data()), 2) << c.bits;
    const std::uint8_t* px = dib_pixels(d->data());
    const std::uint64_t stride = dib_stride(d->data());
    const int bytes = dib_bit_count(d->data()) / 8;
    // Bottom-up: the first stored row is the picture's bottom one.
    auto blue = [&](int row) {
      const std::uint8_t* p = px + row * stride;
      // An 8-bit result holds indices, so blue is looked up in the table behind the 40-byte
      // header, 4 bytes an entry. In the 8-bit case the top row's index 1 leads to 20.
      return bytes == 1 ? d->data()[40 + 4 * p[0]] : p[0];
    };
    EXPECT_EQ(blue(0), c.bottom_blue) << c.bits;
    EXPECT_EQ(blue(1), c.top_blue) << c.bits;
  }
}

}  // namespace
}  // namespace quiltwin
