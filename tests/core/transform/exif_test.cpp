// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/exif.h"

#include <gtest/gtest.h>

#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using testing::Bytes;
using testing::make_exif;
using testing::read_exif_dims;

void fix(Bytes& app1, std::uint32_t w, std::uint32_t h) { fix_exif_dimensions(app1.data() + 6, app1.size() - 6, w, h); }

class ExifByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ExifByteOrder, ShortDimensionsBecomeLongWithNewSize) {
  Bytes app1 = make_exif(GetParam(), 640, 480, /*as_short=*/true);
  const std::size_t size = app1.size();
  fix(app1, 208, 0x1234);
  testing::ExifDims d = read_exif_dims(app1);
  EXPECT_EQ(d.width, 208);
  EXPECT_EQ(d.height, 0x1234);
  EXPECT_EQ(d.width_type, 4);
  EXPECT_EQ(d.width_count, 1);
  EXPECT_EQ(app1.size(), size);
}

TEST_P(ExifByteOrder, OnlyDimensionEntriesChange) {
  Bytes app1 = make_exif(GetParam(), 640, 480, false);
  Bytes before = app1;
  fix(app1, 100, 50);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < app1.size(); ++i) changed += app1[i] != before[i];
  // Two value fields of at most 4 bytes each.
  EXPECT_GT(changed, 0u);
  EXPECT_LE(changed, 8u);
}

INSTANTIATE_TEST_SUITE_P(Orders, ExifByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "big_endian" : "little_endian"; });

TEST(Exif, BigEndianLayoutIsAsWritten) {
  Bytes app1 = make_exif(true, 640, 480, true);
  fix(app1, 0x0102, 7);
  // Find the PixelX entry and check its exact bytes.
  bool found = false;
  for (std::size_t i = 6; i + 12 <= app1.size(); i += 2) {
    if (app1[i] == 0xA0 && app1[i + 1] == 0x02) {
      const Bytes expect = {0xA0, 0x02, 0, 4, 0, 0, 0, 1, 0, 0, 0x01, 0x02};
      EXPECT_EQ(Bytes(app1.begin() + i, app1.begin() + i + 12), expect);
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);
}

// Blocks that must come back untouched, and without any read past the end
// (the sanitizer build catches those).
TEST(Exif, MalformedBlocksAreLeftAlone) {
  const Bytes good = make_exif(false, 640, 480);
  std::vector<Bytes> bad;
  for (std::size_t cut : {0u, 6u, 12u, 17u, 20u, 30u, 44u, 60u})
    bad.push_back(Bytes(good.begin(), good.begin() + 6 + cut));
  Bytes wrong_magic = good;
  wrong_magic[8] = 0x2B;
  bad.push_back(wrong_magic);
  Bytes high_offset = good;
  high_offset[6 + 6] = 1;  // first directory offset above 64 KiB
  bad.push_back(high_offset);
  Bytes no_pointer = good;
  no_pointer[6 + 22] = 0x11;  // the Exif pointer tag is gone
  bad.push_back(no_pointer);
  Bytes far_pointer = good;
  far_pointer[6 + 22 + 8] = 0xF0;  // Exif directory beyond the block
  bad.push_back(far_pointer);
  Bytes mixed = good;
  mixed[6] = 'I';
  mixed[7] = 'M';
  bad.push_back(mixed);

  for (Bytes b : bad) {
    const Bytes before = b;
    if (b.size() >= 6) fix_exif_dimensions(b.data() + 6, b.size() - 6, 1, 1);
    EXPECT_EQ(b, before);
  }
}

TEST(Exif, CountOfOneDirectoryEntryIsIgnored) {
  Bytes app1 = make_exif(false, 640, 480);
  const std::size_t exif_ifd = 6 + 8 + 2 + 24 + 4;
  app1[exif_ifd] = 1;  // fewer than two entries: not a usable directory
  const Bytes before = app1;
  fix(app1, 1, 1);
  EXPECT_EQ(app1, before);
}

}  // namespace
}  // namespace quiltwin
