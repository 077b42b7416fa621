// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Crops JPEG files and compares the results block by block as DCT coefficients, so a re-encode
// that merely looks alike would fail. A test writes a generated source into a temporary directory,
// calls crop_jpeg_file, then reads source and output back with read_coefficients. The
// parameterised fixture runs the same regions over several sampling layouts through expect_region;
// the plain one covers canvas extension, entropy coding, damaged input, refusals and memory
// limits. Block comparisons rest on 128 bytes being 64 coefficients of two bytes, and on a crop
// starting on a cell boundary.
bool same_block(const std::int16_t* a, const std::int16_t* b) { return std::memcmp(a, b, 128) == 0; }

// The DC term at index 0 counts too, so a flat block of any colour but mid-grey is not a zero
// block.
bool zero_block(const std::int16_t* a) {
  for (int k = 0; k < 64; ++k)
    if (a[k]) return false;
  return true;
}

// With several components the cell is 8 * h0 by 8 * v0 pixels, so 2x1 gives 16x8; h0 and v0 are
// the first component's factors.
struct SamplingCase {
  const char* name;
  int components, h0, v0;
  int cell_w, cell_h;  // the engine's iMCU
};

const SamplingCase kSamplings[] = {
    {"ycc444", 3, 1, 1, 8, 8},   {"ycc422", 3, 2, 1, 16, 8},
    {"ycc420", 3, 2, 2, 16, 16}, {"ycc411", 3, 4, 1, 32, 8},
    {"grey", 1, 1, 1, 8, 8},     {"grey_declaring_2x2", 1, 2, 2, 8, 8},  // a single component always has 8x8 cells
};

class CropSampling : public ::testing::TestWithParam<SamplingCase> {
 protected:
  // Must stay declared before src and dst: members initialise in declaration order, and both paths
  // are built from dir.
  TempDir dir;
  std::string src = dir.file("src.jpg");
  std::string dst = dir.file("dst.jpg");

  void SetUp() override {
    const SamplingCase& s = GetParam();
    JpegSpec spec;
    spec.width = 203;  // not a multiple of any iMCU
    // 117 = 7 * 16 + 5, so the bottom row of cells is partial for 8 and 16 pixel cells alike.
    spec.height = 117;
    spec.components = s.components;
    spec.h0 = s.h0;
    spec.v0 = s.v0;
    write_file(src, make_jpeg(spec));
  }

  // Every output block equals the source block it was cut from.
  void expect_region(int x, int y, int w, int h) {
    // The ASSERTs below return from this helper only; a test calling it twice still runs the
    // second region.
    const SamplingCase& s = GetParam();
    // The region is passed as width, height, x, y, while this helper takes x and y first.
    ASSERT_TRUE(crop_jpeg_file(src, dst, {w, h, x, y}, "", CODING_STANDARD, COPY_ALL));
    Coefficients in = read_coefficients(src), out = read_coefficients(dst);
    ASSERT_TRUE(in.ok && out.ok);
    // The start moves back to a cell boundary and the size grows by the same amount, so the
    // requested right edge stays put: x = 37, w = 100 with 16-pixel cells starts at 32 and is 105
    // wide.
    EXPECT_EQ(out.width, w + x % s.cell_w);
    EXPECT_EQ(out.height, h + y % s.cell_h);
    ASSERT_EQ(out.comps.size(), in.comps.size());
    for (std::size_t c = 0; c < in.comps.size(); ++c) {
      const Component &ic = in.comps[c], &oc = out.comps[c];
      // A lone component is laid out one block per cell whatever factors it declares, so the
      // source's 2x2 must not scale the offsets; the output is expected to declare 1x1.
      const unsigned hf = s.components == 1 ? 1 : ic.h, vf = s.components == 1 ? 1 : ic.v;
      EXPECT_EQ(oc.h, static_cast<int>(hf));
      // The division has to come first, as it drops the part-cell: 37 / 16 * 2 is block 4, which
      // is pixel 32, the aligned start.
      const unsigned xo = x / s.cell_w * hf, yo = y / s.cell_h * vf;
      for (unsigned r = 0; r < oc.height_in_blocks; ++r)
        for (unsigned b = 0; b < oc.width_in_blocks; ++b)
          ASSERT_TRUE(same_block(oc.block(r, b), ic.block(r + yo, b + xo)))
              << "component " << c << " block " << r << "," << b;
      // Equal coefficients give equal pixels only under the same quantization table.
      EXPECT_EQ(std::memcmp(oc.quant, ic.quant, sizeof(oc.quant)), 0);
    }
  }
};

TEST_P(CropSampling, InteriorRegionCopiesSourceBlocks) { expect_region(37, 21, 100, 70); }

// With 16x16 cells, x = 142 aligns to 128 and y = 72 to 64, giving 75 x 53: the output ends in the
// source's own partial cells.
TEST_P(CropSampling, RegionAtFarEdgesKeepsPartialCells) { expect_region(203 - 61, 117 - 45, 61, 45); }

TEST_P(CropSampling, WholeImageIsUnchanged) { expect_region(0, 0, 203, 117); }

// A source of several scans, which the codec holds whole: the whole image
// is written from the codec's own arrays, any other frame copied from them.
TEST_P(CropSampling, SeveralScansKeepTheirBlocks) {
  JpegSpec spec = sized(203, 117, GetParam().components, GetParam().h0, GetParam().v0);
  spec.progressive = true;
  // Replaces the sequential source that SetUp wrote; expect_region reads src afresh on each call.
  write_file(src, make_jpeg(spec));
  expect_region(0, 0, 203, 117);
  expect_region(37, 21, 100, 70);
}

// Planes large enough to be faulted in beside the read.
TEST_P(CropSampling, LargeFrameCopiesSourceBlocks) {
  JpegSpec spec = sized(1903, 1417, GetParam().components, GetParam().h0, GetParam().v0);
  write_file(src, make_jpeg(spec));
  expect_region(37, 21, 1800, 1300);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Samplings, CropSampling, ::testing::ValuesIn(kSamplings),
                         [](const auto& info) { return std::string(info.param.name); });

class CropFile : public ::testing::Test {
 protected:
  TempDir dir;
  std::string src = dir.file("src.jpg");
  std::string dst = dir.file("dst.jpg");
  // Overwrites src, so a test can call it again for its next source.
  void make(const JpegSpec& spec) { write_file(src, make_jpeg(spec)); }
};

TEST_F(CropFile, ExtensionPlacesCompleteCellsOnZeroCanvas) {
  JpegSpec spec;
  spec.width = spec.height = 100;  // 6 complete 16x16 cells and a partial one
  make(spec);
  // A frame larger than the source makes x and y the place of the source on the canvas: 32,16 is
  // two cells right and one down.
  ASSERT_TRUE(crop_jpeg_file(src, dst, {300, 200, 32, 16}, "", CODING_STANDARD, COPY_ALL));
  Coefficients in = read_coefficients(src), out = read_coefficients(dst);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.width, 300);
  EXPECT_EQ(out.height, 200);
  for (std::size_t c = 0; c < 3; ++c) {
    const Component &ic = in.comps[c], &oc = out.comps[c];
    // For a component with h = 2 the photo fills columns 4 to 15, and for h = 1 columns 2 to 7.
    // The source's partial seventh cell is left out, so its place must be zero.
    const unsigned xo = 2 * ic.h, yo = 1 * ic.v, cw = 6 * ic.h, ch = 6 * ic.v;
    for (unsigned r = 0; r < oc.height_in_blocks; ++r)
      for (unsigned b = 0; b < oc.width_in_blocks; ++b) {
        const bool inside = r >= yo && r < yo + ch && b >= xo && b < xo + cw;
        if (inside)
          ASSERT_TRUE(same_block(oc.block(r, b), ic.block(r - yo, b - xo)));
        else
          ASSERT_TRUE(zero_block(oc.block(r, b))) << c << ":" << r << "," << b;
      }
  }
  // Zero blocks decode to flat mid-grey.
  Pixels px = decode_pixels(dst);
  ASSERT_TRUE(px.ok);
  // Indexes the bottom right pixel, row 199 and column 299 at three bytes a pixel, far outside the
  // pasted cells.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(px.data[(199 * 300 + 299) * 3 + k], 128, 1);
}

TEST_F(CropFile, ExtensionInOneAxisCropsTheOther) {
  JpegSpec spec;
  spec.width = spec.height = 100;
  make(spec);
  // The width extends past 100 while the height crops from y = 20, which aligns to 16 and makes 40
  // rows 44.
  ASSERT_TRUE(crop_jpeg_file(src, dst, {150, 40, 0, 20}, "", CODING_STANDARD, COPY_ALL));
  Coefficients in = read_coefficients(src), out = read_coefficients(dst);
  ASSERT_EQ(out.width, 150);
  ASSERT_EQ(out.height, 44);
  const Component &ic = in.comps[0], &oc = out.comps[0];
  for (unsigned r = 0; r < oc.height_in_blocks; ++r)
    for (unsigned b = 0; b < oc.width_in_blocks; ++b) {
      // Six complete cells are 12 luma blocks across; the 16 skipped rows are the 2 added to r.
      if (b < 12)
        ASSERT_TRUE(same_block(oc.block(r, b), ic.block(r + 2, b)));
      else
        ASSERT_TRUE(zero_block(oc.block(r, b)));
    }
}

TEST_F(CropFile, CodingMethodsKeepCoefficients) {
  JpegSpec spec;
  spec.width = 96;
  spec.height = 64;
  make(spec);
  const std::string names[3] = {dir.file("std.jpg"), dir.file("opt.jpg"), dir.file("ari.jpg")};
  // The cast ties m to the enumerator values, so names must keep the order standard, optimized,
  // arithmetic.
  for (int m = 0; m < 3; ++m)
    ASSERT_TRUE(crop_jpeg_file(src, names[m], {64, 48, 16, 16}, "", static_cast<CodingMethod>(m), COPY_ALL));
  Coefficients c[3];
  for (int m = 0; m < 3; ++m) c[m] = read_coefficients(names[m]);
  EXPECT_FALSE(c[0].arithmetic);
  EXPECT_FALSE(c[1].arithmetic);
  EXPECT_TRUE(c[2].arithmetic);
  for (int m = 1; m < 3; ++m)
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(c[m].comps[i].coef, c[0].comps[i].coef);
  // Optimized tables differ from the standard ones and make the file smaller.
  auto dht = [](const std::string& p) {
    Bytes all;
    for (const Marker& m : list_markers(read_file(p)))
      if (m.code == 0xC4) all.insert(all.end(), m.data.begin(), m.data.end());
    return all;
  };
  EXPECT_NE(dht(names[0]), dht(names[1]));
  EXPECT_LT(read_file(names[1]).size(), read_file(names[0]).size());
  auto sof = [](const std::string& p) {
    for (const Marker& m : list_markers(read_file(p)))
      if (m.code >= 0xC0 && m.code <= 0xCF && m.code != 0xC4 && m.code != 0xCC) return m.code;
    return 0;
  };
  // 0xC0 is baseline Huffman, and 0xC9 is sequential with arithmetic coding.
  EXPECT_EQ(sof(names[0]), 0xC0);
  EXPECT_EQ(sof(names[2]), 0xC9);
}

TEST_F(CropFile, ProgressiveArithmeticRestartSourceGivesPlainSequentialOutput) {
  JpegSpec spec;
  spec.width = 80;
  spec.height = 80;
  spec.progressive = true;
  make(spec);
  // Without this check a sequential source would let the progressive assertion below pass for
  // nothing.
  ASSERT_TRUE(read_coefficients(src).progressive);
  ASSERT_TRUE(crop_jpeg_file(src, dst, {80, 80, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  Coefficients in = read_coefficients(src), out = read_coefficients(dst);
  EXPECT_FALSE(out.progressive);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out.comps[i].coef, in.comps[i].coef);
  int scans = 0;
  Bytes file = read_file(dst);
  // Entropy-coded data cannot fake a scan header, since an 0xFF byte there is followed by a
  // stuffed zero or a restart marker. Writing i + 1 < size also keeps an empty file from wrapping
  // round.
  for (std::size_t i = 0; i + 1 < file.size(); ++i) scans += file[i] == 0xFF && file[i + 1] == 0xDA;
  EXPECT_EQ(scans, 1);

  spec.progressive = false;
  spec.arithmetic = true;
  spec.restart_rows = 1;
  make(spec);
  ASSERT_TRUE(crop_jpeg_file(src, dst, {32, 32, 16, 16}, "", CODING_STANDARD, COPY_ALL));
  // 0xDD defines the restart interval.
  for (const Marker& m : list_markers(read_file(dst))) EXPECT_NE(m.code, 0xDD) << "restart interval copied";
  EXPECT_FALSE(read_coefficients(dst).arithmetic);
}

// A frame reaching into the damage is not written; a turn of the whole
// photo to another file is, complete, and says the source is damaged.
TEST_F(CropFile, TruncatedSourceFailsTheFrameButNotATurnElsewhere) {
  JpegSpec spec;
  spec.width = 128;
  spec.height = 128;
  Bytes full = make_jpeg(spec);
  // Half the file keeps the headers but loses the later part of the scan data, which the full-size
  // frame needs.
  write_file(src, Bytes(full.begin(), full.begin() + full.size() / 2));
  const TransformResult r = crop_jpeg_file(src, dst, {128, 128, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.written);
  EXPECT_FALSE(file_exists(dst));
  EXPECT_NE(said(r).find("Premature end"), std::string::npos);

  const TransformResult t = rotate_jpeg_file(src, dst, Rotation::Rotate180, false, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(t);
  // A false result does not mean there is no file: written tells the two apart, and here the
  // output exists although the result reports damage.
  EXPECT_TRUE(t.written);
  EXPECT_NE(said(t).find("Premature end"), std::string::npos);
  Pixels px = decode_pixels(dst);
  ASSERT_TRUE(px.ok);
  // No warnings means the output is a complete JPEG, not one cut short like its source.
  EXPECT_EQ(px.warnings, 0);
  EXPECT_EQ(px.height, 128);
}

TEST_F(CropFile, UnreadableSourcesCreateNothing) {
  const TransformResult r = crop_jpeg_file(dir.file("missing.jpg"), dst, {8, 8, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_FALSE(file_exists(dst));
  EXPECT_FALSE(r.written);

  write_file(src, {'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_FALSE(crop_jpeg_file(src, dst, {8, 8, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_FALSE(file_exists(dst));

  EXPECT_FALSE(crop_jpeg_file(testdata("monkey12.jpg"), dst, {8, 8, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_FALSE(file_exists(dst));
}

TEST_F(CropFile, RejectedRegionLeavesExistingDestination) {
  make(JpegSpec{});
  write_file(dst, {1, 2, 3});
  struct {
    // The last two regions both end at x = 70, one through its start and the other through its
    // width.
    int x, y, w, h;
  } bad[] = {{0, 0, 0, 10}, {-1, 0, 10, 10}, {60, 0, 10, 10}, {10, 0, 60, 10}};
  for (auto b : bad) {
    EXPECT_FALSE(crop_jpeg_file(src, dst, {b.w, b.h, b.x, b.y}, "", CODING_STANDARD, COPY_ALL));
    // Unchanged bytes show that the destination was not truncated before the region was refused.
    EXPECT_EQ(read_file(dst), (Bytes{1, 2, 3}));
  }
}

TEST_F(CropFile, HugeOutputSizesFailWithTheCodecLimit) {
  make(JpegSpec{});
  TransformResult r = crop_jpeg_file(src, dst, {70000, 100, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason.code, ReasonCode::TooLargeForJpeg);
  EXPECT_EQ(r.reason.detail, "Maximum supported image dimension is 65500 pixels");
  r = crop_jpeg_file(src, dst, {-1, 100, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason.code, ReasonCode::TooLargeForJpeg);
  EXPECT_FALSE(file_exists(dst));
}

TEST_F(CropFile, InPlaceCropReplacesTheSource) {
  make(JpegSpec{});
  const std::string copy = dir.file("copy.jpg");
  // The separate copy has to be made first, because the next call overwrites src.
  ASSERT_TRUE(crop_jpeg_file(src, copy, {40, 24, 8, 16}, "", CODING_STANDARD, COPY_ALL));
  ASSERT_TRUE(crop_jpeg_file(src, src, {40, 24, 8, 16}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(read_file(src), read_file(copy));
}

// A few hundred bytes declaring 65500 x 65500: refused before any array is
// allocated or the destination is opened.
TEST_F(CropFile, OversizedDeclarationFailsBeforeAllocating) {
  write_file(src, oversized_jpeg());
  JpegSpec spec;
  const TransformResult r = crop_jpeg_file(src, dst, {65500, 65500, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_NE(said(r).find("more than the limit"), std::string::npos) << said(r);
  EXPECT_FALSE(file_exists(dst));

  TransformControl small;
  // 1 MiB. A 1024 x 1024 luma plane alone has 1048576 coefficients, 2 MiB at two bytes each.
  small.memory_limit = 1 << 20;
  make(JpegSpec{});
  EXPECT_TRUE(crop_jpeg_file(src, dst, {32, 32, 0, 0}, "", CODING_STANDARD, COPY_ALL, small));  // small ones still pass
  spec.width = spec.height = 1024;
  make(spec);
  // The small crop above has already created dst, so only the result can be checked here.
  EXPECT_FALSE(crop_jpeg_file(src, dst, {1024, 1024, 0, 0}, "", CODING_STANDARD, COPY_ALL, small));
}

}  // namespace
}  // namespace quiltwin
