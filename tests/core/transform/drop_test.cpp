// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include <cstring>

#include "core/transform/drop_blocks.h"
#include "core/transform/jpeg_transform.h"
#include "support/drop_reference.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

class Drop : public ::testing::Test {
 protected:
  TempDir dir;
  std::string base = dir.file("base.jpg");
  std::string logo = dir.file("logo.jpg");
  std::string out = dir.file("out.jpg");

  // Base and logo get different seeds so that their contents differ; otherwise a block left
  // unpasted could pass for a pasted one. Different qualities give them different quantization
  // tables, equal ones the same tables.
  void make(const std::string& path, int w, int h, int comps, int h0, int v0, int quality, unsigned seed) {
    JpegSpec s = sized(w, h, comps, h0, v0, seed);
    s.quality = quality;
    write_file(path, make_jpeg(s));
  }
};

// Dequantized coefficient k of a block: what the decoder sees.
int value(const Component& c, unsigned r, unsigned b, int k) { return c.block(r, b)[k] * c.quant[k]; }

// Every coefficient of the output decodes as the base's or the pasted image's
// did: the 64 x 48 logo covers 4 x 3 cells at cell (1, 2).
void expect_exact_paste(const std::string& base, const std::string& logo, const std::string& out);

TEST_F(Drop, DifferentTablesDecodeExactlyAsBothImages) {
  // The base is 10 x 6 cells of 16x16 pixels. The position reads x code, x, y code, y, so 16 and
  // 32 below put the logo at cell 1, 2.
  make(base, 160, 96, 3, 2, 2, 92, 1);
  make(logo, 64, 48, 3, 2, 2, 40, 2);
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 16, REGION_FROM_START, 32}, "", CODING_STANDARD, COPY_ALL));
  expect_exact_paste(base, logo, out);
}

// The base's chroma components share one table, the logo's do not: each
// shared table must divide what every component using it needs.
TEST_F(Drop, SharedChromaTableAgainstSeparateOnes) {
  make(base, 160, 96, 3, 2, 2, 92, 1);
  JpegSpec s;
  s.width = 64;
  s.height = 48;
  s.quality = 40;
  s.seed = 2;
  // Gives the third component a table of its own, while both chroma components of the base use the
  // same one.
  s.own_cr_table = true;
  write_file(logo, make_jpeg(s));
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 16, REGION_FROM_START, 32}, "", CODING_STANDARD, COPY_ALL));
  expect_exact_paste(base, logo, out);
}

void expect_exact_paste(const std::string& base, const std::string& logo, const std::string& out) {
  Coefficients b = read_coefficients(base), l = read_coefficients(logo), o = read_coefficients(out);
  ASSERT_TRUE(o.ok);
  // A precondition of the check: with equal luma tables nothing would have to be rescaled and the
  // test would prove little.
  ASSERT_NE(std::memcmp(b.comps[0].quant, l.comps[0].quant, 128), 0);
  for (std::size_t c = 0; c < 3; ++c) {
    const Component &bc = b.comps[c], &lc = l.comps[c], &oc = o.comps[c];
    for (int k = 0; k < 64; ++k) {
      // The output's step must divide both source steps, or some coefficients could not be carried
      // over exactly. With steps 4 and 6 an output step of 2 works: a base coefficient of 5
      // becomes 10 and a logo coefficient of 5 becomes 15, both still decoding to 20 and 30.
      EXPECT_EQ(bc.quant[k] % oc.quant[k], 0);
      EXPECT_EQ(lc.quant[k] % oc.quant[k], 0);
    }
    // Cells turned into blocks of this component. Luma at 2 x 2 has its paste at block 2, 4 with 8
    // x 6 blocks, chroma at 1, 2 with 4 x 3.
    const unsigned x0 = 1 * bc.h, y0 = 2 * bc.v, w = 4 * bc.h, h = 3 * bc.v;
    for (unsigned r = 0; r < oc.height_in_blocks; ++r)
      for (unsigned bl = 0; bl < oc.width_in_blocks; ++bl) {
        const bool pasted = r >= y0 && r < y0 + h && bl >= x0 && bl < x0 + w;
        for (int k = 0; k < 64; ++k) {
          const int want = pasted ? value(lc, r - y0, bl - x0, k) : value(bc, r, bl, k);
          ASSERT_EQ(value(oc, r, bl, k), want) << "comp " << c << " block " << r << "," << bl;
        }
      }
  }
}

struct Placement {
  const char* name;
  RegionCode x_code;
  int x;
  RegionCode y_code;
  int y;
  // Counted in whole cells of 16 x 16 pixels. From the start, 5, 17 moves on to pixel 16, 32, the
  // next cell corner. That takes 11 columns and 15 rows off the 100 x 64 logo, and the remaining
  // 89 x 49 pixels hold 5 x 3 complete cells. From the end, the base's 19 x 16 cells less the
  // logo's 6 x 4 give cell 13, 12.
  unsigned cell_x, cell_y, cells_w, cells_h;  // where it lands, how much of it
};

// Base 304 x 250 with 16 x 16 cells, its last row of cells 10 pixels high;
// logo 100 x 64. A drop that reaches that row fills it too, flush against
// the bottom edge (the logo's last 6 rows lie beyond it).
const Placement kPlacements[] = {
    {"top_left", REGION_FROM_START, 0, REGION_FROM_START, 0, 0, 0, 6, 4},
    {"bottom_left", REGION_FROM_START, 0, REGION_FROM_END, 0, 0, 12, 6, 4},
    {"bottom_right", REGION_FROM_END, 0, REGION_FROM_END, 0, 13, 12, 6, 4},
    {"unaligned_moves_right_down", REGION_FROM_START, 5, REGION_FROM_START, 17, 1, 2, 5, 3},
};

// Takes the parameter interface on its own because Drop already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class DropPlacement : public Drop, public ::testing::WithParamInterface<Placement> {};

TEST_P(DropPlacement, PastesWholeCellsOnTheGrid) {
  const Placement& p = GetParam();
  // Both images use quality 75 and so the same tables, which is why raw coefficients can be
  // compared below without dequantizing.
  make(base, 304, 250, 3, 2, 2, 75, 1);
  make(logo, 100, 64, 3, 2, 2, 75, 2);
  ASSERT_TRUE(drop_jpeg_file(base, logo, out, {p.x_code, p.x, p.y_code, p.y}, "", CODING_STANDARD, COPY_ALL));
  Coefficients b = read_coefficients(base), l = read_coefficients(logo), o = read_coefficients(out);
  const Component &bc = b.comps[0], &lc = l.comps[0], &oc = o.comps[0];
  // Only luma is checked, at two blocks per cell in each axis.
  const unsigned x0 = p.cell_x * 2, y0 = p.cell_y * 2, w = p.cells_w * 2, h = p.cells_h * 2;
  for (unsigned r = 0; r < oc.height_in_blocks; ++r)
    for (unsigned bl = 0; bl < oc.width_in_blocks; ++bl) {
      const bool pasted = r >= y0 && r < y0 + h && bl >= x0 && bl < x0 + w;
      // The logo is read from its own first block even when the position was unaligned: the paste
      // is moved to the grid, and what no longer fits is dropped from the logo's right and bottom.
      const std::int16_t* want = pasted ? lc.block(r - y0, bl - x0) : bc.block(r, bl);
      ASSERT_EQ(std::memcmp(oc.block(r, bl), want, 128), 0) << r << "," << bl;
    }
}

INSTANTIATE_TEST_SUITE_P(Corners, DropPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// A phone photo's whole frame (4000 x 3000 leaves partial cells at both
// edges) in small: the logo fills the corner's partial cells and sits flush
// against both edges, no strip of photo beside or below it.
TEST_F(Drop, ALogoSitsFlushInAPartialCorner) {
  make(base, 100, 75, 3, 2, 2, 75, 1);  // 6 cells and 4 pixels by 4 cells and 11
  make(logo, 32, 32, 3, 2, 2, 75, 2);
  const TransformResult r =
      drop_jpeg_file(base, logo, out, {REGION_FROM_END, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL);
  ASSERT_TRUE(r) << said(r);
  EXPECT_FALSE(r.pasted_nothing);
  Coefficients l = read_coefficients(logo), o = read_coefficients(out);
  for (int c = 0; c < 3; ++c) {
    const Component &lc = l.comps[c], &oc = o.comps[c];
    const unsigned per_cell = c == 0 ? 2 : 1, x0 = 5 * per_cell, y0 = 3 * per_cell;
    ASSERT_GT(oc.width_in_blocks, x0);
    for (unsigned y = y0; y < oc.height_in_blocks; ++y)
      for (unsigned x = x0; x < oc.width_in_blocks; ++x)
        ASSERT_EQ(std::memcmp(oc.block(y, x), lc.block(y - y0, x - x0), 128), 0) << c << ": " << y << "," << x;
  }
}

// A grey logo in the corner of a colour photo whose width is no multiple
// of its 16-pixel block groups: whatever the logo's width, its blocks reach
// the photo's last column, as a colour logo's do (it stopped 1 to 15
// pixels short where its width was 4, 8, 20, 24, 36, 40...).
TEST_F(Drop, AGreyLogoIsFlushAgainstAPartialEdge) {
  make(base, 100, 75, 3, 2, 2, 75, 1);  // luma 13 x 10 blocks, the last ones partial
  for (int width : {4, 8, 20, 24, 36, 40, 48}) {
    SCOPED_TRACE(width);
    make(logo, width, 16, 1, 1, 1, 75, 2);
    const TransformResult r =
        drop_jpeg_file(base, logo, out, {REGION_FROM_END, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL);
    ASSERT_TRUE(r) << said(r);
    EXPECT_FALSE(r.pasted_nothing);
    // It moves right and down onto the block groups, its blocks taken from
    // its start: the photo's last block is the logo's block there.
    const unsigned x0 = (100 - width + 15) / 16 * 2, y0 = (75 - 16 + 15) / 16 * 2;
    const Coefficients l = read_coefficients(logo), o = read_coefficients(out);
    const Component &lc = l.comps[0], &oc = o.comps[0];
    const unsigned last_x = oc.width_in_blocks - 1, last_y = oc.height_in_blocks - 1;
    ASSERT_LT(last_x - x0, lc.width_in_blocks);
    EXPECT_EQ(std::memcmp(oc.block(last_y, last_x), lc.block(last_y - y0, last_x - x0), 128), 0);
  }
}

// An image of another sampling is refused alike whether a whole block
// group of it lands or not.
TEST_F(Drop, AnotherSamplingIsRefusedWhateverItsSize) {
  make(base, 128, 128, 3, 2, 2, 75, 1);
  for (int side : {8, 24}) {
    SCOPED_TRACE(side);
    make(logo, side, side, 3, 1, 1, 75, 2);
    const TransformResult r =
        drop_jpeg_file(base, logo, out, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.pasted_nothing);
    EXPECT_NE(said(r).find("mismatching sampling ratio"), std::string::npos) << said(r);
  }
}

// A run's drop images are read once for all its operations, whatever
// threads ask for them at once; each turn of one is read once too.
TEST_F(Drop, ARunReadsItsDropImageOnce) {
  make(logo, 32, 32, 3, 2, 2, 75, 2);
  DropCache cache;
  const TransformControl control;
  std::vector<const DropImage*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { seen[i] = &cache.get(logo, i % 2 ? Rotation::Rotate90 : Rotation::None, control); });
  for (std::thread& t : threads) t.join();
  for (int i = 2; i < 8; ++i) EXPECT_EQ(seen[i], seen[i % 2]);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->width, 32u);
  EXPECT_TRUE(seen[0]->open_error.empty());
}

TEST_F(Drop, MismatchingSamplingIsRefusedWithItsMessage) {
  make(base, 128, 128, 3, 1, 1, 75, 1);
  make(logo, 32, 32, 3, 2, 2, 75, 2);
  const TransformResult r =
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason.code, ReasonCode::SamplingDiffers);
  EXPECT_EQ(r.reason.detail, "Component index 1: mismatching sampling ratio 1:2, 1:1, h");
  EXPECT_FALSE(file_exists(out));
}

TEST_F(Drop, GreyIntoColourPastesLumaAndZeroesChroma) {
  // With 1 x 1 sampling a cell is a single block, so position 8, 8 is block 1, 1 and the logo
  // covers 4 x 2 blocks.
  make(base, 128, 64, 3, 1, 1, 75, 1);
  make(logo, 32, 16, 1, 1, 1, 75, 2);
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 8, REGION_FROM_START, 8}, "", CODING_STANDARD, COPY_ALL));
  Coefficients l = read_coefficients(logo), o = read_coefficients(out), b = read_coefficients(base);
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned bl = 0; bl < 4; ++bl) {
      EXPECT_EQ(std::memcmp(o.comps[0].block(1 + r, 1 + bl), l.comps[0].block(r, bl), 128), 0);
      // Zero chroma decodes as neutral, so the pasted area shows no colour from the base.
      for (int c = 1; c < 3; ++c)
        for (int k = 0; k < 64; ++k) ASSERT_EQ(o.comps[c].block(1 + r, 1 + bl)[k], 0);
    }
  // A chroma block outside the pasted area must keep the base's values; zeroing has to stop at the
  // logo's edge.
  EXPECT_EQ(std::memcmp(o.comps[1].block(0, 0), b.comps[1].block(0, 0), 128), 0);
}

// One block row of a greyscale image an iMCU row, two of the photo's luma:
// the image goes in as luma, its chroma neutral.
TEST_F(Drop, GreyIntoTallLumaPastesLumaWithNeutralChroma) {
  make(base, 128, 64, 3, 2, 2, 75, 1);
  make(logo, 32, 32, 1, 1, 1, 75, 2);
  const TransformResult r =
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL);
  ASSERT_TRUE(r) << said(r);
  Coefficients l = read_coefficients(logo), o = read_coefficients(out), b = read_coefficients(base);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 4; ++x) EXPECT_EQ(std::memcmp(o.comps[0].block(y, x), l.comps[0].block(y, x), 128), 0);
  const short zero[64] = {};
  for (int ci = 1; ci < 3; ++ci)
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 2; ++x) EXPECT_EQ(std::memcmp(o.comps[ci].block(y, x), zero, 128), 0) << ci;
  EXPECT_EQ(std::memcmp(o.comps[0].block(0, 4), b.comps[0].block(0, 4), 128), 0);  // beside it: the base
}

// Greyscale is luma: into CMYK it would tint one channel, so it is refused
// with the reason, nothing written.
TEST_F(Drop, GreyIntoCmykIsRefused) {
  JpegSpec cmyk = sized(64, 64, 4, 1, 1, 1);
  cmyk.jfif = false;
  write_file(base, make_jpeg(cmyk));
  make(logo, 32, 32, 1, 1, 1, 75, 2);
  const TransformResult r =
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_FALSE(file_exists(out));
  EXPECT_EQ(r.reason.code, ReasonCode::ColourSpaceDiffers) << said(r);
}

TEST_F(Drop, ColourIntoGreyPastesOnlyTheFirstComponent) {
  make(base, 64, 64, 1, 1, 1, 75, 1);
  make(logo, 32, 32, 3, 2, 2, 75, 2);
  ASSERT_TRUE(drop_jpeg_file(base, logo, out, {REGION_FROM_END, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL));
  Coefficients l = read_coefficients(logo), o = read_coefficients(out);
  ASSERT_EQ(o.comps.size(), 1u);
  // The base is 8 x 8 blocks and the logo's luma 4 x 4, flush in the bottom right corner from
  // block 4, 4. The base's last block is therefore the logo's last one.
  EXPECT_EQ(std::memcmp(o.comps[0].block(7, 7), l.comps[0].block(3, 3), 128), 0);
}

TEST_F(Drop, InPlaceRejectionLeavesBaseAndEmptyAreaJustReencodes) {
  make(base, 64, 48, 3, 2, 2, 75, 1);
  make(logo, 80, 32, 3, 2, 2, 75, 2);  // wider than the base
  const Bytes before = read_file(base);
  const TransformResult r =
      drop_jpeg_file(base, logo, base, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason.code, ReasonCode::FrameOutside);
  EXPECT_EQ(read_file(base), before);

  make(logo, 20, 20, 3, 2, 2, 75, 2);  // at x = 5 no whole cell fits
  Coefficients b = read_coefficients(base);
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, base, {REGION_FROM_START, 5, REGION_FROM_START, 0}, "", CODING_ARITHMETIC, COPY_ALL));
  Coefficients o = read_coefficients(base);
  EXPECT_TRUE(o.arithmetic);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(o.comps[c].coef, b.comps[c].coef);
}

TEST_F(Drop, InPlaceDropAndDropMarkersStayOut) {
  make(base, 64, 64, 3, 2, 2, 75, 1);
  JpegSpec s;
  s.width = s.height = 32;
  // A comment and an APP5 segment, present only in the logo. COPY_ALL must not bring them into the
  // output.
  s.markers = {{0xFE, {'l', 'o', 'g', 'o'}}, {0xE5, {'x'}}};
  write_file(logo, make_jpeg(s));
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL));
  // Runs after the drop to a separate file, because it replaces the base that both calls read.
  ASSERT_TRUE(
      drop_jpeg_file(base, logo, base, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(read_file(base), read_file(out));
  for (const Marker& m : list_markers(read_file(out))) {
    EXPECT_NE(m.code, 0xFE);
    EXPECT_NE(m.code, 0xE5);
  }
}

TEST_F(Drop, MissingFilesFail) {
  make(base, 64, 64, 3, 2, 2, 75, 1);
  // First the logo is missing, then the base; neither may leave an output file behind.
  EXPECT_FALSE(drop_jpeg_file(base, dir.file("none.jpg"), out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "",
                              CODING_STANDARD, COPY_ALL));
  EXPECT_FALSE(drop_jpeg_file(dir.file("none.jpg"), base, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "",
                              CODING_STANDARD, COPY_ALL));
  EXPECT_FALSE(file_exists(out));
}

// The drop is the frame's machinery; each case gives the result and the
// bytes of the codec's own file drop.
struct Parity {
  const char* name;
  JpegSpec base, logo;
  DropPosition at;
  CodingMethod coding;
  CopyOption copy;
  char outcome;      // 'o' clean, 'w' written with a warning, 'r' refused, 'n' nothing pasted
  int cut_base = 0;  // bytes cut off the base's end: a damaged base
};

TEST_F(Drop, GivesTheCodecsOwnFileDrop) {
  auto spec = [](int w, int h, int comps, int h0, int v0, int quality, unsigned seed) {
    JpegSpec s = sized(w, h, comps, h0, v0, seed);
    s.quality = quality;
    return s;
  };
  JpegSpec exif_first = spec(128, 96, 3, 2, 2, 80, 1);
  exif_first.jfif = false;
  exif_first.markers = {{0xE1, make_exif(false, 128, 96)}};
  JpegSpec restarts = spec(160, 128, 3, 2, 1, 85, 4);
  restarts.restart_rows = 1;
  JpegSpec progressive = spec(96, 80, 3, 2, 2, 70, 5);
  progressive.progressive = true;
  const Parity cases[] = {
      {"same tables, bottom left",
       spec(160, 96, 3, 2, 2, 75, 1),
       spec(64, 48, 3, 2, 2, 75, 2),
       {REGION_FROM_START, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"own tables, from the right",
       spec(163, 101, 3, 2, 2, 92, 1),
       spec(48, 32, 3, 2, 2, 60, 2),
       {REGION_FROM_END, 5, REGION_FROM_START, 9},
       CODING_OPTIMIZED,
       COPY_ALL,
       'o'},
      {"grey into colour, arithmetic",
       spec(128, 64, 3, 2, 2, 80, 3),
       spec(40, 40, 1, 1, 1, 50, 2),
       {REGION_FROM_START, 16, REGION_FROM_START, 16},
       CODING_ARITHMETIC,
       COPY_NONE,
       'o'},
      {"colour into grey",
       spec(100, 60, 1, 1, 1, 90, 3),
       spec(32, 32, 3, 2, 2, 75, 2),
       {REGION_FROM_END, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"Exif first",
       exif_first,
       spec(32, 32, 3, 2, 2, 80, 2),
       {REGION_FROM_START, 0, REGION_FROM_START, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"restart markers, 2x1",
       restarts,
       spec(64, 32, 3, 2, 1, 70, 2),
       {REGION_FROM_START, 32, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_COMMENTS,
       'o'},
      {"progressive base",
       progressive,
       spec(32, 32, 3, 2, 2, 70, 2),
       {REGION_FROM_START, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"flush in a partial corner",
       spec(163, 101, 3, 2, 2, 80, 1),
       spec(48, 32, 3, 2, 2, 70, 2),
       {REGION_FROM_END, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"grey flush where its blocks reach",
       spec(163, 101, 3, 2, 2, 80, 1),
       spec(24, 20, 1, 1, 1, 70, 2),
       {REGION_FROM_END, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"grey flush short of a whole block group",
       spec(100, 75, 3, 2, 2, 80, 1),
       spec(40, 24, 1, 1, 1, 70, 2),
       {REGION_FROM_END, 0, REGION_FROM_END, 0},
       CODING_STANDARD,
       COPY_ALL,
       'o'},
      {"another sampling, too small to land",
       spec(64, 64, 3, 2, 2, 75, 1),
       spec(8, 8, 3, 1, 1, 75, 2),
       {REGION_FROM_START, 0, REGION_FROM_START, 0},
       CODING_STANDARD,
       COPY_ALL,
       'r'},
      {"flush at the bottom, 2x1",
       spec(130, 70, 3, 2, 1, 85, 4),
       spec(40, 24, 3, 2, 1, 85, 2),
       {REGION_FROM_START, 16, REGION_FROM_END, 0},
       CODING_OPTIMIZED,
       COPY_ALL,
       'o'},
      {"nothing pasted",
       spec(64, 64, 3, 2, 2, 75, 1),
       spec(8, 8, 3, 2, 2, 75, 2),
       {REGION_FROM_START, 0, REGION_FROM_START, 0},
       CODING_STANDARD,
       COPY_ALL,
       'n'},
      {"damaged base",
       spec(160, 160, 3, 2, 2, 75, 1),
       spec(32, 32, 3, 2, 2, 75, 2),
       {REGION_FROM_START, 0, REGION_FROM_START, 0},
       CODING_STANDARD,
       COPY_ALL,
       'w',
       900},
      {"sampling refused",
       spec(64, 64, 3, 2, 2, 75, 1),
       spec(32, 32, 3, 1, 1, 75, 2),
       {REGION_FROM_START, 0, REGION_FROM_START, 0},
       CODING_STANDARD,
       COPY_ALL,
       'r'},
  };
  const std::string expected = dir.file("expected.jpg");
  for (const Parity& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = make_jpeg(c.base);
    if (c.cut_base) b.resize(b.size() - c.cut_base);
    write_file(base, b);
    write_file(logo, make_jpeg(c.logo));
    std::remove(out.c_str());
    std::remove(expected.c_str());
    const TransformResult r = drop_jpeg_file(base, logo, out, c.at, "note", c.coding, c.copy);
    const TransformResult e = drop_by_codec(base, logo, expected, c.at, "note", c.coding, c.copy);
    EXPECT_EQ(r.ok, c.outcome == 'o' || c.outcome == 'n') << said(r);
    EXPECT_EQ(r.written, c.outcome != 'r');
    EXPECT_EQ(r.pasted_nothing, c.outcome == 'n');
    EXPECT_EQ(r.ok, e.ok) << said(r);
    EXPECT_EQ(r.written, e.written);
    EXPECT_EQ(r.reason.code, e.reason.code);
    EXPECT_EQ(r.reason.detail, e.reason.detail);
    EXPECT_EQ(r.pasted_nothing, e.pasted_nothing);
    EXPECT_EQ(file_exists(out), file_exists(expected));
    if (file_exists(expected)) {
      EXPECT_EQ(read_file(out), read_file(expected));
    }
  }
}

}  // namespace
}  // namespace quiltwin
