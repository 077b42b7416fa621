// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/geometry.h"

#include <gtest/gtest.h>

namespace quiltwin {
namespace {

// Checks how a requested crop or drop region becomes a block-aligned one, and when two images'
// sampling lets one be dropped into the other. Each row here holds a request, then the expected
// answer; the test below copies the first part into a RegionRequest and compares the rest field by
// field. In a row with valid false, the numbers after it are fillers that no check reads.
struct GeometryCase {
  const char* name;
  TransformKind kind;
  // One cell size serves both axes, so the table does not cover cells of unequal width and height.
  std::uint32_t src_w, src_h, cell;
  std::uint32_t w, h, x, y;
  RegionCode x_code, y_code;
  bool valid;
  // A crop's start moves back to a cell edge and its size grows by the same amount: x 20 with cell
  // 16 gives offset 1 and width 100 + 4 = 104. A drop keeps the base's size and rounds its start
  // up: 250 - 64 = 186 gives row 12 (192), leaving 58 lines, or 3 whole cells.
  std::uint32_t result_w, result_h, x_imcus, y_imcus, drop_w, drop_h;
  bool workspace;
};

constexpr RegionCode S = REGION_FROM_START, E = REGION_FROM_END;
constexpr TransformKind C = TRANSFORM_CROP, D = TRANSFORM_DROP;

// clang-format off: a table, column by column
const GeometryCase kCases[] = {
    // name                  kind src_w src_h cell   w    h    x    y  codes  ok  res_w res_h xi yi dw dh ws
    {"whole_image", C, 1000, 600, 16, 1000, 600, 0, 0, S, S, true, 1000, 600, 0, 0, 0, 0, false},
    {"top_left_inside", C, 1000, 600, 16, 100, 50, 0, 0, S, S, true, 100, 50, 0, 0, 0, 0, false},
    {"offset_snaps_left", C, 1000, 600, 16, 100, 50, 20, 40, S, S, true, 104, 58, 1, 2, 0, 0, true},
    {"aligned_offset", C, 1000, 600, 16, 100, 50, 32, 16, S, S, true, 100, 50, 2, 1, 0, 0, true},
    {"up_to_right_edge", C, 1000, 600, 16, 100, 50, 900, 550, S, S, true, 104, 56, 56, 34, 0, 0, true},
    {"past_right_edge", C, 1000, 600, 16, 100, 50, 901, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"offset_at_edge", C, 1000, 600, 16, 10, 10, 1000, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"zero_width", C, 1000, 600, 16, 0, 50, 0, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"zero_height", C, 1000, 600, 16, 50, 0, 0, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"extension", C, 100, 100, 16, 300, 200, 0, 0, S, S, true, 300, 200, 0, 0, 0, 0, true},
    {"extension_offset_ok", C, 100, 100, 16, 300, 200, 200, 100, S, S, true, 300, 200, 12, 6, 0, 0, true},
    {"extension_offset_over", C, 100, 100, 16, 300, 200, 250, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"extension_one_axis", C, 100, 100, 16, 300, 50, 0, 20, S, S, true, 300, 54, 0, 1, 0, 0, true},
    {"negative_offset", C, 1000, 600, 16, 100, 50, 0xFFFFFFFFu, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"drop_from_bottom", D, 400, 250, 16, 64, 64, 0, 0, S, E, true, 400, 250, 0, 12, 4, 3, false},
    {"drop_from_right", D, 300, 300, 16, 100, 64, 0, 0, E, S, true, 300, 300, 13, 0, 5, 4, false},
    {"drop_too_narrow", D, 300, 300, 16, 20, 64, 5, 0, S, S, true, 300, 300, 1, 0, 0, 4, false},
    {"drop_wider_than_base", D, 100, 100, 16, 120, 64, 0, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
    {"drop_past_edge", D, 100, 100, 16, 64, 64, 40, 0, S, S, false, 0, 0, 0, 0, 0, 0, false},
};
// clang-format on

class GeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTable, ComputesRegion) {
  const GeometryCase& c = GetParam();
  RegionRequest rq;
  rq.kind = c.kind;
  rq.region_width = c.w;
  rq.region_height = c.h;
  // Marks the sizes as given, so that the zero_width and zero_height rows ask for a real zero and
  // not for an unset size.
  rq.region_width_code = rq.region_height_code = REGION_FROM_START;
  rq.region_x = c.x;
  rq.region_y = c.y;
  rq.region_x_code = c.x_code;
  rq.region_y_code = c.y_code;
  RegionResult r = compute_region(rq, c.src_w, c.src_h, c.cell, c.cell);
  // Stops the case on a mismatch, so past this point the row and the result agree on validity.
  ASSERT_EQ(r.valid, c.valid);
  if (!c.valid) return;
  EXPECT_EQ(r.result_width, c.result_w);
  EXPECT_EQ(r.result_height, c.result_h);
  EXPECT_EQ(r.x_offset_imcus, c.x_imcus);
  EXPECT_EQ(r.y_offset_imcus, c.y_imcus);
  EXPECT_EQ(r.drop_width_imcus, c.drop_w);
  EXPECT_EQ(r.drop_height_imcus, c.drop_h);
  EXPECT_EQ(r.needs_workspace, c.workspace);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, UnsetSizeReachesFarEdgeAndUnsetOffsetIsZero) {
  RegionRequest rq;
  rq.region_x = 40;
  rq.region_x_code = REGION_FROM_START;
  rq.region_y = 999;  // ignored: its code is unset
  RegionResult r = compute_region(rq, 200, 100, 8, 8);
  ASSERT_TRUE(r.valid);
  // 200 - 40 = 160. The offset 40 is exactly 5 cells of 8, so no snapping widens the result.
  EXPECT_EQ(r.result_width, 160u);
  EXPECT_EQ(r.result_height, 100u);
  EXPECT_EQ(r.x_offset_imcus, 5u);
  EXPECT_EQ(r.y_offset_imcus, 0u);
}

TEST(Geometry, SamplingCheckNamesFirstMismatch) {
  SamplingFactors yuv444{3, {1, 1, 1}, {1, 1, 1}, 1, 1};
  SamplingFactors yuv420{3, {2, 1, 1}, {2, 1, 1}, 2, 2};
  SamplingFactors yuv422{3, {2, 1, 1}, {1, 1, 1}, 2, 1};
  SamplingFactors grey{1, {1}, {1}, 1, 1};

  // The source comes first, the drop second. Luma matches as 1 of 1 against 2 of 2; chroma is 1 of
  // 1 against 1 of 2, so component 1 is reported.
  SamplingMismatch m = check_sampling(yuv444, yuv420);
  ASSERT_TRUE(m.mismatch);
  EXPECT_EQ(m.component, 1);
  EXPECT_EQ(m.axis, 'h');
  EXPECT_EQ(m.drop_factor, 1);
  EXPECT_EQ(m.drop_max, 2);
  EXPECT_EQ(m.source_factor, 1);
  EXPECT_EQ(m.source_max, 1);

  // Luma keeps its ratio to the largest factors (2:2 both ways); chroma does not.
  m = check_sampling(yuv422, yuv420);
  ASSERT_TRUE(m.mismatch);
  EXPECT_EQ(m.component, 1);
  // Horizontally chroma is 1 of 2 in both images; only vertically does 1 of 1 meet 1 of 2.
  EXPECT_EQ(m.axis, 'v');

  // With grey on either side only luma has a counterpart, and its 1 of 1 equals 2 of 2.
  EXPECT_FALSE(check_sampling(yuv420, grey).mismatch);
  EXPECT_FALSE(check_sampling(yuv420, yuv420).mismatch);
  EXPECT_FALSE(check_sampling(grey, yuv420).mismatch);
}

}  // namespace
}  // namespace quiltwin
