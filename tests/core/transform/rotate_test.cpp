// SPDX-License-Identifier: GPL-3.0-or-later
// Lossless rotations and flips, checked against the definitions: each
// transform is built here from three elementary moves on the whole plane of
// blocks (transpose, mirror left-right, mirror top-bottom), independently of
// the engine's one-step mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "core/transform/exif.h"
#include "core/transform/jpeg_transform.h"
#include "core/transform/rotate.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// A component's real blocks as a plane: blocks[by][bx][v * 8 + u].
struct Plane {
  // Counts are in blocks, not pixels, and coef must hold wide * high * 64 values, because at()
  // does no bounds check.
  unsigned wide = 0, high = 0;
  std::vector<std::int16_t> coef;
  // Blocks lie row by row, 64 coefficients each: in a plane 8 blocks wide, block (3, 2) with k = 9
  // is at (2 * 8 + 3) * 64 + 9 = 1225. The column comes first here, while Component::block takes
  // the row first.
  std::int16_t& at(unsigned bx, unsigned by, int k) { return coef[(std::size_t(by) * wide + bx) * 64 + k]; }
  std::int16_t at(unsigned bx, unsigned by, int k) const { return coef[(std::size_t(by) * wide + bx) * 64 + k]; }
};

// Copies the top left wide x high blocks of a component. The caller passes the size so that a
// trimmed right or bottom edge can be left out; it must not exceed the blocks the component has.
Plane plane_of(const Component& c, unsigned wide, unsigned high) {
  Plane p{wide, high, std::vector<std::int16_t>(std::size_t(wide) * high * 64)};
  for (unsigned by = 0; by < high; ++by)
    for (unsigned bx = 0; bx < wide; ++bx)
      for (int k = 0; k < 64; ++k) p.at(bx, by, k) = c.block(by, bx)[k];
  return p;
}

// Both levels have to be transposed, the grid of blocks and the 8 x 8 coefficients inside each
// one. Output coefficient 1 (u = 1, v = 0) comes from source coefficient 8, in the block whose
// column and row are exchanged.
Plane transpose(const Plane& p) {
  // The sides swap, so t.wide is p.high; the loops below run over the output's size and index p
  // with bx and by exchanged.
  Plane t{p.high, p.wide, std::vector<std::int16_t>(p.coef.size())};
  for (unsigned by = 0; by < t.high; ++by)
    for (unsigned bx = 0; bx < t.wide; ++bx)
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) t.at(bx, by, v * 8 + u) = p.at(by, bx, u * 8 + v);
  return t;
}

// Mirroring left-right reverses the blocks of each row and negates the odd
// horizontal frequencies; top-bottom likewise for rows and vertical ones.
Plane mirror(const Plane& p, bool left_right) {
  // The copy only supplies the size: every coefficient is overwritten below. Reading from p rather
  // than m matters, since half the blocks would otherwise be read after they had been replaced.
  Plane m = p;
  for (unsigned by = 0; by < p.high; ++by)
    for (unsigned bx = 0; bx < p.wide; ++bx)
      for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
          // With 8 blocks in a row, output block 0 reads source block 7. The axis that isn't
          // mirrored keeps its index.
          const unsigned sx = left_right ? p.wide - 1 - bx : bx, sy = left_right ? by : p.high - 1 - by;
          // Odd cosine terms are antisymmetric about the middle of the block, so mirroring the
          // samples flips their sign; even ones stay as they are.
          const bool odd = left_right ? (u & 1) : (v & 1);
          const std::int16_t value = p.at(sx, sy, v * 8 + u);
          m.at(bx, by, v * 8 + u) = static_cast<std::int16_t>(odd ? -value : value);
        }
  return m;
}

// The transpose has to come first: mirroring left-right before it would give the opposite quarter
// turn. For Rotate90, the bottom left block (0, high - 1) is transposed to (high - 1, 0), then
// mirrored to (0, 0), the top left, as a clockwise turn requires. The order of two mirrors in a
// row makes no difference.
Plane reference(const Plane& p, Rotation r) {
  switch (r) {
    case Rotation::Rotate90:
      return mirror(transpose(p), true);
    case Rotation::Rotate180:
      return mirror(mirror(p, true), false);
    case Rotation::Rotate270:
      return mirror(transpose(p), false);
    case Rotation::FlipHorizontal:
      return mirror(p, true);
    case Rotation::FlipVertical:
      return mirror(p, false);
    case Rotation::Transpose:
      return transpose(p);
    case Rotation::Transverse:
      return mirror(mirror(transpose(p), true), false);
    default:
      return p;
  }
}

// None and Auto are left out: reference() and name_of() have no case of their own for them.
const Rotation kAll[] = {Rotation::Rotate90,     Rotation::Rotate180, Rotation::Rotate270, Rotation::FlipHorizontal,
                         Rotation::FlipVertical, Rotation::Transpose, Rotation::Transverse};

const char* name_of(Rotation r) {
  switch (r) {
    case Rotation::Rotate90:
      return "90";
    case Rotation::Rotate180:
      return "180";
    case Rotation::Rotate270:
      return "270";
    case Rotation::FlipHorizontal:
      return "flip-h";
    case Rotation::FlipVertical:
      return "flip-v";
    case Rotation::Transpose:
      return "transpose";
    case Rotation::Transverse:
      return "transverse";
    default:
      return "none";
  }
}

// h0 and v0 are the sampling factors of the first component, from which the tests derive the iMCU
// size: 2 and 2 give 16 x 16 pixels.
struct Sampling {
  const char* name;
  int components, h0, v0;
};
const Sampling kSamplings[] = {{"4:4:4", 3, 1, 1}, {"4:2:2", 3, 2, 1}, {"4:2:0", 3, 2, 2}, {"grey", 1, 1, 1}};

// The output's blocks are the source's moved by the definition, over the
// part of the source that stays (a trimmed edge left out), from a single
// scan (turned as it is read) and from several (each band made as the
// encoder takes it). At the largest size the memory filled is large
// enough to be faulted in beside the read.
TEST(Rotate, EveryTransformMovesTheBlocksAsDefined) {
  TempDir dir;
  const std::string src = dir.file("src.jpg"), out = dir.file("out.jpg");
  for (const Sampling& s : kSamplings) {
    // 64 x 48 is a whole number of iMCUs at every sampling listed, so nothing is trimmed. The
    // other sizes leave partial edges on both axes: at 4:2:0, 75 x 53 has 11 columns and 5 rows
    // over.
    for (const auto& [width, height, progressive] :
         {std::tuple{64, 48, false}, std::tuple{75, 53, false}, std::tuple{1715, 1237, false}, std::tuple{64, 48, true},
          std::tuple{75, 53, true}, std::tuple{67, 45, true}}) {
      JpegSpec spec = sized(width, height, s.components, s.h0, s.v0, 3);
      spec.progressive = progressive;
      write_file(src, make_jpeg(spec));
      const Coefficients in = read_coefficients(src);
      ASSERT_TRUE(in.ok);
      // A scan of one component isn't interleaved, so its MCU is a single block whatever the
      // sampling factors say.
      const int imcu_w = s.components == 1 ? 8 : 8 * s.h0, imcu_h = s.components == 1 ? 8 : 8 * s.v0;
      const std::pair<int, int> size{width, height};
      for (Rotation r : kAll) {
        SCOPED_TRACE(std::string(s.name) + " " + std::to_string(size.first) + "x" + std::to_string(size.second) +
                     (progressive ? " progressive " : " ") + name_of(r));
        const TransformResult result = rotate_jpeg_file(src, out, r, true, "", CODING_STANDARD, COPY_ALL);
        ASSERT_TRUE(result) << said(result);
        const Coefficients o = read_coefficients(out);
        ASSERT_TRUE(o.ok);
        // The plan says which part of the source stays, so this test checks how blocks move within
        // it; the trimming itself is checked by the RotatePlan test.
        const RotationPlan plan = plan_rotation(r, size.first, size.second, imcu_w, imcu_h, true);
        EXPECT_EQ(o.width, int(plan.out_width));
        EXPECT_EQ(o.height, int(plan.out_height));
        ASSERT_EQ(o.comps.size(), in.comps.size());
        for (std::size_t ci = 0; ci < in.comps.size(); ++ci) {
          const Component &a = in.comps[ci], &b = o.comps[ci];
          // The used part of the source, in this component's blocks.
          const int max_h = s.components == 1 ? 1 : s.h0, max_v = s.components == 1 ? 1 : s.v0;
          // Rounded up, as a partial block still counts as a block. At 4:2:0 with 75 columns used,
          // luma has (150 + 15) / 16 = 10 blocks and chroma (75 + 15) / 16 = 5.
          const unsigned wide = (plan.used_width * a.h + 8 * max_h - 1) / (8 * max_h);
          const unsigned high = (plan.used_height * a.v + 8 * max_v - 1) / (8 * max_v);
          const Plane expected = reference(plane_of(a, wide, high), r);
          // The sizes are asserted first because the coefficients are compared as flat vectors,
          // which line up only when the planes are equally wide.
          ASSERT_EQ(b.width_in_blocks, expected.wide);
          ASSERT_EQ(b.height_in_blocks, expected.high);
          EXPECT_EQ(plane_of(b, b.width_in_blocks, b.height_in_blocks).coef, expected.coef) << "component " << ci;
          // A transposing turn exchanges the sampling factors too: 4:2:2 luma, 2 x 1 in the
          // source, becomes 1 x 2.
          EXPECT_EQ(b.h, transposes(r) ? a.v : a.h);
        }
      }
    }
  }
}

TEST(Rotate, FourQuarterTurnsGiveTheSourceBack) {
  TempDir dir;
  const std::string src = dir.file("src.jpg"), out = dir.file("out.jpg");
  // Both sides are whole iMCUs in either position: 96 x 64 with iMCUs of 16 x 8, then 64 x 96 with
  // 8 x 16. So no turn is refused, though trimming is off.
  JpegSpec spec = sized(96, 64, 3, 2, 1, 5);
  spec.own_cr_table = true;
  write_file(src, make_jpeg(spec));
  ASSERT_TRUE(rotate_jpeg_file(src, out, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL));
  // The later turns read and write the same path, so the source must be fully used before the
  // output replaces it.
  for (int turn = 1; turn < 4; ++turn)
    ASSERT_TRUE(rotate_jpeg_file(out, out, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL));
  const Coefficients a = read_coefficients(src), b = read_coefficients(out);
  ASSERT_EQ(a.comps.size(), b.comps.size());
  for (std::size_t ci = 0; ci < a.comps.size(); ++ci) {
    EXPECT_EQ(a.comps[ci].coef, b.comps[ci].coef);
    // Equal coefficients mean the same picture only if the quantizer steps they are multiplied by
    // are equal as well.
    EXPECT_EQ(std::vector<std::uint16_t>(a.comps[ci].quant, a.comps[ci].quant + 64),
              std::vector<std::uint16_t>(b.comps[ci].quant, b.comps[ci].quant + 64));
  }
}

// A turn of a source of several scans is made band by band as the encoder
// takes the bands: an optimizing coder takes them twice, and every coding
// gets the same blocks.
TEST(Rotate, EveryCodingGetsTheSameBlocks) {
  TempDir dir;
  const std::string src = dir.file("src.jpg");
  JpegSpec spec = sized(75, 53, 3, 2, 2, 4);
  spec.progressive = true;
  write_file(src, make_jpeg(spec));
  for (Rotation r : {Rotation::Rotate90, Rotation::Transverse, Rotation::Rotate180}) {
    SCOPED_TRACE(name_of(r));
    std::vector<Coefficients> outs;
    for (CodingMethod coding : {CODING_STANDARD, CODING_OPTIMIZED, CODING_ARITHMETIC}) {
      // Named by position, so outs[0] is the standard coding that the other two are compared with.
      const std::string out = dir.file("out" + std::to_string(outs.size()) + ".jpg");
      ASSERT_TRUE(rotate_jpeg_file(src, out, r, true, "", coding, COPY_ALL));
      outs.push_back(read_coefficients(out));
      ASSERT_TRUE(outs.back().ok);
    }
    for (std::size_t ci = 0; ci < outs[0].comps.size(); ++ci) {
      EXPECT_EQ(outs[1].comps[ci].coef, outs[0].comps[ci].coef) << ci;
      EXPECT_EQ(outs[2].comps[ci].coef, outs[0].comps[ci].coef) << ci;
    }
  }
}

// The picture itself turns: decoded pixels of the output are the source's
// pixels turned by a plain image routine (within the IDCT's rounding).
TEST(Rotate, DecodedPixelsAreTheSourcesTurned) {
  TempDir dir;
  const std::string src = dir.file("src.jpg"), out = dir.file("out.jpg");
  // Without chroma subsampling no upsampling blurs the comparison, and 64 x 48 is whole blocks, so
  // all seven transforms are exact untrimmed.
  write_file(src, make_jpeg(sized(64, 48, 3, 1, 1, 9)));
  const Pixels p = decode_pixels(src);
  ASSERT_TRUE(p.ok);
  for (Rotation r : kAll) {
    SCOPED_TRACE(name_of(r));
    ASSERT_TRUE(rotate_jpeg_file(src, out, r, false, "", CODING_STANDARD, COPY_ALL));
    const Pixels q = decode_pixels(out);
    ASSERT_TRUE(q.ok);
    const bool t = transposes(r);
    ASSERT_EQ(q.width, t ? p.height : p.width);
    int worst = 0;
    for (int y = 0; y < q.height; ++y)
      for (int x = 0; x < q.width; ++x) {
        // Where output pixel (x, y) comes from.
        int sx = t ? y : x, sy = t ? x : y;
        const bool mx = r == Rotation::Rotate90 || r == Rotation::Rotate180 || r == Rotation::FlipHorizontal ||
                        r == Rotation::Transverse;
        const bool my = r == Rotation::Rotate270 || r == Rotation::Rotate180 || r == Rotation::FlipVertical ||
                        r == Rotation::Transverse;
        // Output x was taken from sy when transposing, so that is the coordinate to reverse. For
        // Rotate90 of 64 x 48, output (0, 0) gets sy = 48 - 1 - 0 = 47: the source's bottom left
        // corner.
        if (mx) (t ? sy : sx) = (t ? p.height : p.width) - 1 - (t ? sy : sx);
        // The same for output y: for Rotate270, output (0, 0) gets sx = 63, the source's top right
        // corner.
        if (my) (t ? sx : sy) = (t ? p.width : p.height) - 1 - (t ? sx : sy);
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(q.data[(std::size_t(y) * q.width + x) * 3 + c] -
                                           p.data[(std::size_t(sy) * p.width + sx) * 3 + c]));
      }
    EXPECT_LE(worst, 2);
  }
}

TEST(Rotate, RefusedWithoutTrimmingWhereAPartialEdgeWouldMove) {
  TempDir dir;
  const std::string src = dir.file("src.jpg"), out = dir.file("out.jpg");
  // 450 is 28 * 16 + 2. A partial iMCU row can only lie at the bottom of a JPEG, and Rotate90
  // would bring it to the left edge.
  write_file(src, make_jpeg(sized(64, 450)));  // 4:2:0: iMCUs of 16 x 16
  const TransformResult r = rotate_jpeg_file(src, out, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_EQ(said(r), "not exact without trimming: the image is 450 pixels high, not a multiple of 16");
  EXPECT_FALSE(file_exists(out));
  // Transposing is always exact; trimming leaves the partial row out.
  EXPECT_TRUE(rotate_jpeg_file(src, out, Rotation::Transpose, false, "", CODING_STANDARD, COPY_ALL));
  ASSERT_TRUE(rotate_jpeg_file(src, out, Rotation::Rotate90, true, "", CODING_STANDARD, COPY_ALL));
  // The 448 rows kept, 28 * 16, become the output's width.
  EXPECT_EQ(read_coefficients(out).width, 448);
  // Now the columns are partial, 75 = 4 * 16 + 11: a left-right flip would move them to the left
  // edge, a top-bottom flip leaves them at the right.
  write_file(src, make_jpeg(sized(75, 64)));
  EXPECT_FALSE(rotate_jpeg_file(src, out, Rotation::FlipHorizontal, false, "", CODING_STANDARD, COPY_ALL));
  EXPECT_TRUE(rotate_jpeg_file(src, out, Rotation::FlipVertical, false, "", CODING_STANDARD, COPY_ALL));
}

// An Exif block whose first directory holds only the orientation tag.
Bytes exif_with_orientation(int orientation) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1};
  b.insert(b.end(), {0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0});
  return b;
}

TEST(Rotate, AutoTurnsAsTheOrientationTagAsksAndResetsIt) {
  TempDir dir;
  const std::string src = dir.file("src.jpg"), out = dir.file("out.jpg"), expected = dir.file("expected.jpg");
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    // 64 x 32 is 4 x 2 whole iMCUs, so no orientation is refused for a partial edge.
    JpegSpec spec = sized(64, 32, 3, 2, 2, 4);
    spec.jfif = false;
    spec.markers.push_back({0xE1, exif_with_orientation(orientation)});
    write_file(src, make_jpeg(spec));
    ASSERT_TRUE(rotate_jpeg_file(src, out, Rotation::Auto, false, "", CODING_STANDARD, COPY_ALL));
    const Rotation asked = rotation_for_orientation(orientation);
    if (asked == Rotation::None) {
      EXPECT_EQ(read_coefficients(out).comps[0].coef, read_coefficients(src).comps[0].coef);
    } else {
      // Auto must match the explicit rotation for the same tag; that each rotation moves the
      // blocks correctly is the concern of the tests above.
      ASSERT_TRUE(rotate_jpeg_file(src, expected, asked, false, "", CODING_STANDARD, COPY_ALL));
      EXPECT_EQ(read_coefficients(out).comps[0].coef, read_coefficients(expected).comps[0].coef);
    }
    Bytes app1;
    for (const Marker& m : list_markers(read_file(out)))
      if (m.code == 0xE1) app1 = m.data;
    // Guards the subtraction below, which is unsigned and would wrap on a shorter marker.
    ASSERT_GT(app1.size(), 6u);
    // The parser is given the data after the six bytes of the Exif identifier. The tag must read 1
    // now, or a viewer that honours it would turn the picture a second time.
    EXPECT_EQ(exif_orientation(app1.data() + 6, app1.size() - 6), 1);
  }
}

TEST(RotatePlan, PartialEdgesOnlyWhereTheyMove) {
  struct Case {
    Rotation r;
    bool needs_columns, needs_rows;
  } cases[] = {
      {Rotation::Rotate90, false, true},     {Rotation::Rotate180, true, true},
      {Rotation::Rotate270, true, false},    {Rotation::FlipHorizontal, true, false},
      {Rotation::FlipVertical, false, true}, {Rotation::Transpose, false, false},
      {Rotation::Transverse, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name_of(c.r));
    // Only one side is partial in each call, 100 = 6 * 16 + 4 against 64 = 4 * 16, so a refusal
    // can be put down to that side alone.
    EXPECT_EQ(plan_rotation(c.r, 100, 64, 16, 16, false).valid, !c.needs_columns);
    EXPECT_EQ(plan_rotation(c.r, 64, 100, 16, 16, false).valid, !c.needs_rows);
    const RotationPlan trimmed = plan_rotation(c.r, 100, 100, 16, 16, true);
    EXPECT_EQ(trimmed.used_width, c.needs_columns ? 96u : 100u);
    EXPECT_EQ(trimmed.used_height, c.needs_rows ? 96u : 100u);
  }
  // Trimming 10 x 10 to whole iMCUs of 16 would leave nothing, so the plan is invalid even with
  // trimming allowed.
  EXPECT_FALSE(plan_rotation(Rotation::Rotate180, 10, 10, 16, 16, true).valid);
}

}  // namespace
}  // namespace quiltwin
