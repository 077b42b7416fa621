// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/dib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quiltwin {
namespace {

std::uint32_t field32(const DibBlock& b, int at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(Dib, AllocationSizes) {
  struct {
    std::uint32_t w, h;
    std::uint16_t bits;
    int depth;
    std::size_t block;
    std::uint32_t image;
    std::uint64_t stride;
  } cases[] = {
      {3, 2, 24, 24, 64, 18, 12},        {5, 1, 8, 8, 1072, 5, 8},
      {10, 1, 32, 4, 40 + 64 + 8, 5, 8},  // above 24 bits: 4
      {2, 2, 16, 24, 40 + 16, 12, 8},    {9, 1, 1, 1, 40 + 8 + 4, 1, 4},
  };
  for (auto c : cases) {
    DibHandle d = allocate_dib(c.w, c.h, c.bits);
    ASSERT_TRUE(d);
    EXPECT_EQ(dib_bit_count(d->data()), c.depth);
    EXPECT_EQ(d->size(), c.block) << c.w << "x" << c.h << "x" << c.bits;
    EXPECT_EQ(field32(*d, 20), c.image);
    EXPECT_EQ(dib_stride(d->data()), c.stride);
    EXPECT_EQ(dib_width(d->data()), static_cast<std::int32_t>(c.w));
    EXPECT_EQ(dib_height(d->data()), static_cast<std::int32_t>(c.h));
    EXPECT_TRUE(check_dib_block(d->data(), d->size()));
    for (std::size_t i = 40; i < d->size(); ++i) ASSERT_EQ(d->data()[i], 0);
  }
}

TEST(Dib, ColourCountsAndCoreHeaders) {
  DibHandle d24 = allocate_dib(4, 4, 24), d8 = allocate_dib(4, 4, 8);
  EXPECT_EQ(dib_color_count(d24->data()), 0u);
  EXPECT_TRUE(palette_from_dib(d24.get()).empty());
  EXPECT_EQ(dib_color_count(d8->data()), 256u);
  EXPECT_EQ(dib_color_table_size(d8->data()), 1024u);
  EXPECT_EQ(dib_pixels(d8->data()), d8->data() + 40 + 1024);

  for (std::uint32_t size : {12u, 108u, 124u}) {
    std::uint8_t h[124] = {};
    std::memcpy(h, &size, 4);
    const std::uint16_t w = 7, height = 3, planes = 1, bits = 8;
    std::memcpy(h + 4, &w, 2);
    std::memcpy(h + 6, &height, 2);
    std::memcpy(h + 8, &planes, 2);
    std::memcpy(h + 10, &bits, 2);
    EXPECT_EQ(dib_width(h), 7);
    EXPECT_EQ(dib_height(h), 3);
    EXPECT_EQ(dib_color_table_size(h), 256u * 3);
    EXPECT_EQ(dib_pixels(h), h + size + 768);
  }
}

TEST(Dib, PaletteComesFromTheColourTable) {
  DibHandle d = allocate_dib(2, 2, 8);
  d->data()[40 + 4 * 5 + 0] = 10;  // blue
  d->data()[40 + 4 * 5 + 2] = 30;  // red
  std::vector<PaletteEntry> p = palette_from_dib(d.get());
  ASSERT_EQ(p.size(), 256u);
  EXPECT_EQ(p[5].red, 30);
  EXPECT_EQ(p[5].blue, 10);
  EXPECT_EQ(p[5].flags, 0);
}

// Blocks from the clipboard: each of these must be refused.
TEST(Dib, ForgedBlocksAreRefused) {
  DibHandle good = allocate_dib(16, 8, 24);
  std::vector<std::uint8_t> base(good->data(), good->data() + good->size());
  auto with32 = [&](int at, std::uint32_t v) {
    std::vector<std::uint8_t> b = base;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  auto with16 = [&](int at, std::uint16_t v) {
    std::vector<std::uint8_t> b = base;
    std::memcpy(b.data() + at, &v, 2);
    return b;
  };
  const std::vector<std::vector<std::uint8_t>> forged = {
      with32(8, 0x7FFFFFFF),                                    // rows far beyond the block
      with32(4, 0x40000000),                                    // width whose stride overflows 32 bits
      with32(4, 0x80000000),                                    // negative width
      with32(8, 0),                                             // no rows
      with32(0, 4096),                                          // header larger than the block
      with32(0, 4),                                             // header too small
      with32(16, 1),                                            // compressed rows
      with32(32, 0xFFFFFFFF),                                   // colour table count that overflows
      with32(32, 200),                                          // a table that does not fit
      with16(14, 7),                                            // unknown depth
      std::vector<std::uint8_t>(base.begin(), base.end() - 1),  // last row cut short
      std::vector<std::uint8_t>(base.begin(), base.begin() + 11),
  };
  EXPECT_TRUE(check_dib_block(base.data(), base.size()));
  for (std::size_t i = 0; i < forged.size(); ++i)
    EXPECT_FALSE(check_dib_block(forged[i].data(), forged[i].size())) << "case " << i;
  EXPECT_FALSE(check_dib_block(nullptr, 100));
  // A top-down bitmap is well formed; the document refuses it later in its own words.
  std::vector<std::uint8_t> top_down = with32(8, static_cast<std::uint32_t>(-8));
  EXPECT_TRUE(check_dib_block(top_down.data(), top_down.size()));
  EXPECT_LT(dib_height(top_down.data()), 0);
}

TEST(Dib, LimitRefusesBeforeAllocating) {
  // 65500 x 65500 x 24 bits: in 32-bit arithmetic this would wrap to a small block.
  EXPECT_FALSE(allocate_dib(65500, 65500, 24, std::uint64_t(4) << 30));
  EXPECT_FALSE(allocate_dib(20, 20, 24, 1000));
  EXPECT_TRUE(allocate_dib(4, 4, 24, 1000));
}

}  // namespace
}  // namespace quiltwin
