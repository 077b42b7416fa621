// Hostile sizes and structures fail fast through the normal error path.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/decode.h"
#include "project/join.h"
#include "support/jpeg_fixtures.h"
#include "transform/error_mgr.h"
#include "transform/jpeg_transform.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Feeds damaged or extreme JPEGs to the crop, drop, join and decode entry points and checks that
// they are refused. SetUp writes only the good file; a test must write the bad one before calling
// expect_all_refuse, which expects one message fragment from the different paths and no output
// file. Decoding is checked in the tests themselves, since its failure kind differs by case.
class Bounds : public ::testing::Test {
 protected:
  // Declared first because the paths below are initialised from it, in declaration order.
  TempDir dir;
  std::string bad = dir.file("bad.jpg");
  std::string good = dir.file("good.jpg");
  std::string out = dir.file("out.jpg");
  void SetUp() override { write_file(good, make_jpeg(JpegSpec{})); }

  // Every way a file comes in: crop, drop as base, drop as image, join, open.
  void expect_all_refuse(const std::string& needle) {
    EXPECT_FALSE(crop_jpeg_file(bad, out, 0, 0, 16, 16, "", 0, COPY_ALL));
    EXPECT_NE(last_transform_message().find(needle), std::string::npos) << last_transform_message();
    EXPECT_FALSE(drop_jpeg_file(bad, good, out, REGION_FROM_START, 0, REGION_FROM_START, 0, "", 0, COPY_ALL));
    EXPECT_NE(last_transform_message().find(needle), std::string::npos) << last_transform_message();
    EXPECT_FALSE(drop_jpeg_file(good, bad, out, REGION_FROM_START, 0, REGION_FROM_START, 0, "", 0, COPY_ALL));
    EXPECT_FALSE(file_exists(out));

    // A join reports refusals per frame in its report, so the reason is read there.
    FrameList list;
    FrameEntry e;
    e.source_path = bad;
    e.title = "bad.jpg";
    e.crop = {16, 16, 0, 0};
    add_frame(list, e);
    AppOptions options;
    JoinReport r = join_project(list, ProjectLayout{}, options, out);
    EXPECT_FALSE(r.written);
    // Stops the helper before failures[0] is read from an empty list; the calling test still
    // continues.
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].reason.find(needle), std::string::npos) << r.failures[0].reason;
    EXPECT_FALSE(file_exists(out));
  }
};

TEST_F(Bounds, OversizedDeclarationIsRefusedEverywhere) {
  write_file(bad, oversized_jpeg());
  // The limits outlive this test, so they are saved here and put back at the end.
  const std::uint64_t old_c = coefficient_memory_limit(), old_d = dib_memory_limit();
  set_coefficient_memory_limit(std::uint64_t(1) << 30);
  set_dib_memory_limit(std::uint64_t(1) << 30);
  expect_all_refuse("more than the limit");
  int bw, bh;
  DecodeFailure why;
  EXPECT_FALSE(decode_jpeg_file(bad, bw, bh, &why));
  EXPECT_EQ(why, DecodeFailure::NoDibHandle);
  set_coefficient_memory_limit(old_c);
  set_dib_memory_limit(old_d);
}

TEST_F(Bounds, TooManyScansAreRefused) {
  JpegSpec s;
  s.width = s.height = 64;
  // With the limit of 100 that the expected message names, this makes 120 scans.
  s.scans = max_scans() + 20;
  write_file(bad, make_jpeg(s));
  ASSERT_TRUE(read_coefficients(bad).ok);  // a valid file, only a long one
  expect_all_refuse("more than 100 scans");
  int bw, bh;
  DecodeFailure why;
  EXPECT_FALSE(decode_jpeg_file(bad, bw, bh, &why));
  EXPECT_EQ(why, DecodeFailure::CodecError);
  EXPECT_NE(last_transform_message().find("scans"), std::string::npos);

  // The limit is inclusive: exactly max_scans() must still crop and decode.
  s.scans = max_scans();  // at the limit: fine
  write_file(bad, make_jpeg(s));
  EXPECT_TRUE(crop_jpeg_file(bad, out, 0, 0, 16, 16, "", 0, COPY_ALL)) << last_transform_message();
  EXPECT_TRUE(decode_jpeg_file(bad, bw, bh));
}

}  // namespace
}  // namespace quiltwin
