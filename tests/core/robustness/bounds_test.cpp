// Hostile sizes and structures fail fast through the normal error path.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"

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
    EXPECT_NE(r.message.find(needle), std::string::npos) << r.message;
    r = drop_jpeg_file(bad, good, out, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL,
                       control);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find(needle), std::string::npos) << r.message;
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
    EXPECT_NE(j.failures[0].reason.find(needle), std::string::npos) << j.failures[0].reason;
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
  EXPECT_NE(d.message.find("scans"), std::string::npos);

  s.scans = control.max_scans;  // at the limit: fine
  write_file(bad, make_jpeg(s));
  const TransformResult r = crop_jpeg_file(bad, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_TRUE(r) << r.message;
  EXPECT_TRUE(decode_jpeg_file(bad).dib);
}

}  // namespace
}  // namespace quiltwin
