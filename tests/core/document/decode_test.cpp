// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/decode.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Checks decoding a JPEG file into a bitmap block: block size, row order, grey tables, damaged
// input, refusals and reduced sizes. The open helper runs decode_jpeg_file with the fixture's
// control, hands the bitmap to the test and leaves block size and failure in members for the
// checks that follow. Pictures are generated for the case or taken from test data, and pixels are
// compared with those of a separate decode_pixels. The block size outlives a call that reports
// none, so a test that relies on it has to reset it first.
class Decode : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("img.jpg");
  int bw = -1, bh = -1;
  DecodeFailure why = DecodeFailure::None;
  TransformControl control;
  DibHandle open(const std::string& p) {
    DecodeResult r = decode_jpeg_file(p, control);
    if (r.block_width) bw = r.block_width, bh = r.block_height;
    why = r.failure;
    return std::move(r.dib);
  }
};

TEST_F(Decode, BlockSizes) {
  // The block size is 8 times the first component's sampling factors, so 2 by 1 gives 16 by 8. A
  // picture with one component stays at 8 by 8 even with factors of 2 by 2.
  struct {
    int comps, h0, v0, bw, bh;
  } cases[] = {
      {3, 1, 1, 8, 8}, {3, 2, 1, 16, 8}, {3, 2, 2, 16, 16}, {3, 4, 1, 32, 8}, {1, 1, 1, 8, 8}, {1, 2, 2, 8, 8},
  };
  for (auto c : cases) {
    JpegSpec s;
    s.components = c.comps;
    s.h0 = c.h0;
    s.v0 = c.v0;
    write_file(path, make_jpeg(s));
    DibHandle d = open(path);
    ASSERT_TRUE(d);
    EXPECT_EQ(bw, c.bw);
    EXPECT_EQ(bh, c.bh);
    EXPECT_EQ(dib_bit_count(d->data()), 8 * c.comps);
  }
}

// 3 pixels: 9 data bytes in a 12-byte row. The larger bitmap's pages are
// faulted in beside the decoding.
TEST_F(Decode, ColourRowsAreBottomUpBgrWithZeroPadding) {
  // The wide case has 5145 data bytes in a row of 5148, so it has 3 padding bytes like the small
  // one.
  for (const auto& [w, h] : {std::pair<int, int>{3, 5}, std::pair<int, int>{1715, 1237}}) {
    SCOPED_TRACE(w);
    JpegSpec s;
    s.width = w;
    s.height = h;
    s.h0 = s.v0 = 1;
    write_file(path, make_jpeg(s));
    DibHandle d = open(path);
    ASSERT_TRUE(d);
    Pixels px = decode_pixels(path);
    const std::uint8_t* rows = dib_pixels(d->data());
    const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
    ASSERT_EQ(dib_stride(d->data()), stride);
    for (int y = 0; y < h; ++y) {
      // The reference pixels run top-down in red, green, blue order. Picture row y is therefore
      // looked for at h - 1 - y, and the colour index is mirrored with 2 - k.
      const std::uint8_t* row = rows + std::size_t(h - 1 - y) * stride;
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(row[3 * x + k], px.data[(std::size_t(y) * w + x) * 3 + (2 - k)]);
      for (std::size_t pad = std::size_t(w) * 3; pad < stride; ++pad) EXPECT_EQ(row[pad], 0);
    }
  }
}

TEST_F(Decode, GreyHasRampAndIndices) {
  JpegSpec s;
  s.components = 1;
  s.width = 5;
  s.height = 2;
  write_file(path, make_jpeg(s));
  DibHandle d = open(path);
  ASSERT_TRUE(d);
  // The table follows the 40-byte header with 4 bytes an entry: blue, green, red and a zero.
  const std::uint8_t* table = d->data() + 40;
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(table[4 * i], i);
    ASSERT_EQ(table[4 * i + 2], i);
    ASSERT_EQ(table[4 * i + 3], 0);
  }
  Pixels px = decode_pixels(path);
  const std::uint8_t* rows = dib_pixels(d->data());
  EXPECT_EQ(rows[8], px.data[0]);  // top-left pixel: first byte of the last 8-byte row
  // The first stored row is the picture's second one, which starts at pixel 5 of the reference.
  EXPECT_EQ(rows[0], px.data[5]);
  EXPECT_EQ(palette_from_dib(d.get())[77].green, 77);
}

TEST_F(Decode, ProgressiveArithmeticAndDamagedFilesOpen) {
  JpegSpec s;
  s.progressive = true;
  write_file(path, make_jpeg(s));
  EXPECT_TRUE(open(path));
  EXPECT_TRUE(open(testdata("testimgari.jpg")));
  EXPECT_EQ(bw, 16);
  s.progressive = false;
  s.width = s.height = 128;
  Bytes full = make_jpeg(s);
  // Half of the bytes keep the headers and lose part of the picture data. Such a file still has to
  // give a bitmap.
  write_file(path, Bytes(full.begin(), full.begin() + full.size() / 2));
  EXPECT_TRUE(open(path));
}

TEST_F(Decode, Refusals) {
  JpegSpec cmyk;
  cmyk.components = 4;
  cmyk.h0 = 2;
  cmyk.v0 = 1;
  write_file(path, make_jpeg(cmyk));
  EXPECT_FALSE(open(path));
  EXPECT_EQ(why, DecodeFailure::NonRgb);
  EXPECT_EQ(bw, 16);  // already set when the colour space was refused
  EXPECT_EQ(bh, 8);

  // Clears the size left by the CMYK file, so the -1 below shows that these failures come before a
  // block size is known.
  bw = bh = -1;
  EXPECT_FALSE(open(dir.file("missing.jpg")));
  EXPECT_EQ(why, DecodeFailure::CannotOpen);
  EXPECT_EQ(bw, -1);

  write_file(dir.file("text.jpg"), {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g', '\n'});
  EXPECT_FALSE(open(dir.file("text.jpg")));
  EXPECT_EQ(why, DecodeFailure::CodecError);
  EXPECT_EQ(bw, -1);

  EXPECT_FALSE(open(testdata("monkey12.jpg")));
  EXPECT_EQ(why, DecodeFailure::CodecError);
}

// A few hundred bytes declaring 65500 x 65500: refused before the bitmap is
// allocated.
TEST_F(Decode, OversizedDeclarationIsRefusedAsNoDibHandle) {
  write_file(path, oversized_jpeg());
  // The bitmap would need 65500 rows of 196500 bytes, close to 12.9 billion, against a limit of 4
  // GiB. The block size is still reported.
  control.memory_limit = std::uint64_t(4) << 30;
  EXPECT_FALSE(open(path));
  EXPECT_EQ(why, DecodeFailure::NoDibHandle);
  EXPECT_EQ(bw, 16);
}

}  // namespace
}  // namespace quiltwin

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// A first look: the codec's DCT scaling gives the picture smaller on each
// side, for a fraction of the memory; the image's own size is reported.
TEST(DecodeReduced, SmallerBitmapSameImage) {
  TempDir dir;
  const std::string path = dir.file("big.jpg");
  write_file(path, make_jpeg(sized(803, 601)));
  // Sizes are rounded up: at 8 the 803 by 601 picture becomes 101 by 76.
  for (int reduce : {1, 2, 4, 8}) {
    const DecodeResult r = decode_jpeg_file(path, {}, reduce);
    ASSERT_TRUE(r.dib) << reduce;
    EXPECT_EQ(dib_width(r.dib->data()), (803 + reduce - 1) / reduce);
    EXPECT_EQ(dib_height(r.dib->data()), (601 + reduce - 1) / reduce);
    EXPECT_EQ(r.image_width, 803);
    EXPECT_EQ(r.image_height, 601);
  }
  // A stop asked for between rows ends the decode with nothing.
  std::atomic<bool> cancel{true};
  TransformControl control;
  // The control holds a pointer to the flag, so the flag has to outlive the call. It is set
  // beforehand, which makes the outcome independent of timing.
  control.cancel = &cancel;
  const DecodeResult stopped = decode_jpeg_file(path, control);
  EXPECT_FALSE(stopped.dib);
  EXPECT_EQ(stopped.reason.code, ReasonCode::Cancelled);
}

}  // namespace
}  // namespace quiltwin
