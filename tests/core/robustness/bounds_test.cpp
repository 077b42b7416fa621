// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile sizes and structures fail fast through the normal error path.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "core/transform/range_check.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

class Bounds : public ::testing::Test {
 protected:
  TempDir dir;
  std::string bad = dir.file("bad.jpg");
  std::string good = dir.file("good.jpg");
  std::string out = dir.file("out.jpg");
  void SetUp() override { write_file(good, make_jpeg(JpegSpec{})); }

  // Every way a file comes in: crop, drop as base, drop as image, join, open.
  TransformControl control;

  void expect_all_refuse(const std::string& needle) {
    TransformResult r = crop_jpeg_file(bad, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL, control);
    EXPECT_FALSE(r);
    EXPECT_NE(said(r).find(needle), std::string::npos) << said(r);
    r = drop_jpeg_file(bad, good, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL,
                       control);
    EXPECT_FALSE(r);
    EXPECT_NE(said(r).find(needle), std::string::npos) << said(r);
    EXPECT_FALSE(drop_jpeg_file(good, bad, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD,
                                COPY_ALL, control));
    EXPECT_FALSE(file_exists(out));

    FrameList list;
    Frame e;
    e.source_path = bad;
    e.title = "bad.jpg";
    e.crop = {16, 16, 0, 0};
    EXPECT_TRUE(add_frame(list, e));
    AppOptions options;
    JoinReport j = join_project(list, ProjectLayout{}, render_options(options), out, {}, control);
    EXPECT_FALSE(j.written);
    ASSERT_EQ(j.failures.size(), 1u);
    EXPECT_NE(said(j.failures[0]).find(needle), std::string::npos) << said(j.failures[0]);
    EXPECT_FALSE(file_exists(out));
  }
};

TEST_F(Bounds, OversizedDeclarationIsRefusedEverywhere) {
  write_file(bad, oversized_jpeg());
  control.memory_limit = std::uint64_t(1) << 30;
  expect_all_refuse("more than the limit");
  const DecodeResult d = decode_jpeg_file(bad, control);
  EXPECT_FALSE(d.dib);
  EXPECT_EQ(d.failure, DecodeFailure::NoDibHandle);
}

TEST_F(Bounds, TooManyScansAreRefused) {
  JpegSpec s;
  s.width = s.height = 64;
  s.scans = control.max_scans + 20;
  write_file(bad, make_jpeg(s));
  ASSERT_TRUE(read_coefficients(bad).ok);  // a valid file, only a long one
  expect_all_refuse("more than 100 scans");
  const DecodeResult d = decode_jpeg_file(bad);
  EXPECT_FALSE(d.dib);
  EXPECT_EQ(d.failure, DecodeFailure::CodecError);
  EXPECT_NE(said(d).find("scans"), std::string::npos);

  s.scans = control.max_scans;  // at the limit: fine
  write_file(bad, make_jpeg(s));
  const TransformResult r = crop_jpeg_file(bad, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_TRUE(r) << said(r);
  EXPECT_TRUE(decode_jpeg_file(bad).dib);
}

}  // namespace
}  // namespace quiltwin

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Whether the tables of a file prove its AC values within the coding's
// range, read as the engine reads it (after the header).
bool proven(const Bytes& jpeg, int coding) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  static_cast<void>(jpeg_read_header(&d, TRUE));
  const bool p = ac_bounded_by_tables(&d, coding);
  jpeg_destroy_decompress(&d);
  return p;
}

// The last symbol of the file's first AC table made category 11, one an
// 8-bit Huffman code cannot write.
Bytes with_category_11(Bytes b) {
  for (std::size_t i = 2; i + 4 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC4 && (b[i + 4] >> 4) == 1) {
      std::size_t count = 0;
      for (int len = 0; len < 16; ++len) count += b[i + 5 + len];
      b[i + 5 + 16 + count - 1] = 0x0B;
      return b;
    }
  ADD_FAILURE() << "no AC table";
  return b;
}

// Only the DC differences of blocks copied, moved or mirrored from a source
// are checked when its tables prove that no AC value can be beyond range:
// a single sequential Huffman scan at 8 bits. Everything else keeps the
// whole check.
TEST(AcBoundedByTables, OnlyASingleHuffmanScanWhoseTablesCannotNameMoreIsProven) {
  JpegSpec progressive = sized(64, 48), arithmetic = sized(64, 48), scans = sized(64, 48);
  progressive.progressive = true;
  arithmetic.arithmetic = true;
  scans.separate_scans = true;
  const struct {
    const char* name;
    Bytes file;
    bool standard, into_arithmetic;
  } cases[] = {
      {"sequential Huffman", make_jpeg(sized(64, 48)), true, true},
      {"greyscale", make_jpeg(sized(64, 48, 1, 1, 1)), true, true},
      {"a table that names category 11", with_category_11(make_jpeg(sized(64, 48))), false, true},
      {"progressive", make_jpeg(progressive), false, false},
      {"arithmetic", make_jpeg(arithmetic), false, false},
      {"a scan per component", make_jpeg(scans), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proven(c.file, CODING_STANDARD), c.standard) << c.name;
    EXPECT_EQ(proven(c.file, CODING_OPTIMIZED), c.standard) << c.name;
    EXPECT_EQ(proven(c.file, CODING_ARITHMETIC), c.into_arithmetic) << c.name;
  }
  // Where the check is kept it still fails what it must: an arithmetic
  // source's AC value of 1500 has no Huffman code.
  TempDir dir;
  write_file(dir.file("big.jpg"), with_one_coefficient(make_jpeg(sized(16, 16)), 1, 5, 1500, true));
  const TransformResult r =
      crop_jpeg_file(dir.file("big.jpg"), dir.file("out.jpg"), {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(r);
  EXPECT_NE(said(r).find("out of range"), std::string::npos) << said(r);
  EXPECT_FALSE(rotate_jpeg_file(dir.file("big.jpg"), dir.file("out.jpg"), Rotation::Rotate90, true, "", CODING_STANDARD,
                                COPY_ALL));
  // So it does for a source of several scans, whose values each move or
  // crop of it looks at as it goes.
  write_file(dir.file("scans.jpg"), with_coefficients(make_jpeg(sized(64, 48)), 1, 5, {0, 0, 0, 1500}, false, true));
  ASSERT_TRUE(read_coefficients(dir.file("scans.jpg")).progressive);
  for (Rotation turn : {Rotation::Rotate90, Rotation::Rotate180, Rotation::FlipVertical, Rotation::FlipHorizontal,
                        Rotation::Transpose}) {
    const TransformResult t =
        rotate_jpeg_file(dir.file("scans.jpg"), dir.file("out.jpg"), turn, true, "", CODING_STANDARD, COPY_ALL);
    EXPECT_NE(said(t).find("out of range"), std::string::npos) << int(turn) << ": " << said(t);
    EXPECT_TRUE(
        rotate_jpeg_file(dir.file("scans.jpg"), dir.file("out.jpg"), turn, true, "", CODING_ARITHMETIC, COPY_ALL))
        << int(turn);
  }
  const TransformResult whole =
      crop_jpeg_file(dir.file("scans.jpg"), dir.file("out.jpg"), {64, 48, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_NE(said(whole).find("out of range"), std::string::npos) << said(whole);
}

}  // namespace
}  // namespace quiltwin
