// SPDX-License-Identifier: GPL-3.0-or-later
// A crop of a single-scan source keeps only the rows of its frame: the bytes
// it writes are those of a crop that keeps everything, and a file that only
// ends early below the frame still gives it.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>

#include "core/document/frame.h"
#include "core/transform/codec_setup.h"
#include "core/transform/jpeg_transform.h"
#include "core/transform/partial_source.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

TransformControl whole_file() {
  TransformControl c;
  c.read_whole_source = true;
  return c;
}

// A crop of src as it reads its rows, against one that reads every row:
// both written, in the same bytes.
void expect_as_whole_read(const TempDir& dir, const std::string& src, const CropRect& rect,
                          CodingMethod coding = CODING_STANDARD) {
  const std::string partial = dir.file("partial.jpg"), whole = dir.file("whole.jpg");
  const TransformResult a = crop_jpeg_file(src, partial, rect, "", coding, COPY_ALL);
  const TransformResult b = crop_jpeg_file(src, whole, rect, "", coding, COPY_ALL, whole_file());
  ASSERT_TRUE(a) << said(a);
  ASSERT_TRUE(b) << said(b);
  EXPECT_EQ(read_file(partial), read_file(whole));
}

struct PartialCase {
  const char* name;
  JpegSpec spec;
  CropRect rect;
  CodingMethod coding;
};

JpegSpec tall(int components, int h0, int v0, bool arithmetic = false, int restart_rows = 0) {
  JpegSpec s = sized(96, 400, components, h0, v0, 7);
  s.arithmetic = arithmetic;
  s.restart_rows = restart_rows;
  return s;
}

TEST(PartialRead, SameBytesAsReadingTheWholeFile) {
  const PartialCase cases[] = {
      {"top_420", tall(3, 2, 2), {64, 48, 16, 0}, CODING_STANDARD},
      {"middle_420", tall(3, 2, 2), {64, 48, 16, 176}, CODING_STANDARD},
      {"bottom_420", tall(3, 2, 2), {64, 48, 16, 350}, CODING_STANDARD},
      {"reaches_last_row", tall(3, 2, 2), {96, 16, 0, 384}, CODING_STANDARD},
      {"top_444", tall(3, 1, 1), {40, 24, 8, 8}, CODING_OPTIMIZED},
      {"middle_444_unaligned", tall(3, 1, 1), {40, 30, 13, 205}, CODING_STANDARD},
      {"grey", tall(1, 1, 1), {48, 40, 0, 100}, CODING_STANDARD},
      {"grey_2x2_sampling", tall(1, 2, 2), {48, 40, 0, 100}, CODING_STANDARD},
      {"restarts", tall(3, 2, 2, false, 1), {64, 48, 0, 96}, CODING_STANDARD},
      {"arithmetic_source", tall(3, 2, 1, true), {64, 48, 32, 64}, CODING_ARITHMETIC},
      {"arithmetic_restarts", tall(3, 2, 2, true, 2), {64, 32, 0, 32}, CODING_STANDARD},
      {"canvas_extension", tall(3, 2, 2), {200, 500, 16, 16}, CODING_STANDARD},
      {"whole_width_top", tall(3, 2, 2), {96, 16, 0, 0}, CODING_STANDARD},
  };
  TempDir dir;
  for (const PartialCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.file(std::string(c.name) + ".jpg");
    write_file(src, make_jpeg(c.spec));
    ASSERT_NO_FATAL_FAILURE(expect_as_whole_read(dir, src, c.rect, c.coding));
  }
}

TEST(PartialRead, RealFilesGiveTheSameBytes) {
  TempDir dir;
  const std::string partial = dir.file("partial.jpg"), whole = dir.file("whole.jpg");
  for (const char* name : {"testorig.jpg", "testimgari.jpg", "testimgint.jpg", "monkey12.jpg", "exif-le-100x68.jpg"}) {
    SCOPED_TRACE(name);
    for (const CropRect rect : {CropRect{32, 16, 8, 0}, CropRect{24, 24, 16, 40}}) {
      const TransformResult a = crop_jpeg_file(testdata(name), partial, rect, "", CODING_STANDARD, COPY_ALL);
      const TransformResult b =
          crop_jpeg_file(testdata(name), whole, rect, "", CODING_STANDARD, COPY_ALL, whole_file());
      EXPECT_EQ(a.ok, b.ok) << said(a) << " / " << said(b);
      if (a.written && b.written) {
        EXPECT_EQ(read_file(partial), read_file(whole));
      }
    }
  }
}

// What a read of the file for frames in iMCU rows [top, rows) plans: the
// rows above it left out, and the row it stops at (0: it reads to the end).
struct PlannedRead {
  JDIMENSION left_out = 0, ends_at = 0;
};
PlannedRead planned_read(const std::string& path, JDIMENSION top, JDIMENSION rows) {
  jpeg_decompress_struct d;
  TransformErrorMgr err;
  jpeg_progress_mgr progress;
  Reason reason;
  auto src = std::make_unique<PartialSource>();
  std::vector<FrameWatch> watches(1);
  watches[0].top = top;
  watches[0].rows = rows;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  volatile JDIMENSION left_out = 0, ends_at = 0;
  create_decoder(&d, &err, &progress, &reason, TransformControl{});
  if (!setjmp(err.jump_buffer)) {
    install_partial_source(&d, src.get(), file, &err);
    jpeg_read_header(&d, TRUE);
    watch_frames(&d, src.get(), &watches);
    left_out = plan_resume(&d, src.get(), top);
    ends_at = plan_stop(&d, src.get(), rows);
  }
  jpeg_destroy_decompress(&d);
  std::fclose(file);
  return {left_out, ends_at};
}

// The iMCU rows above `top` that a read of the file would leave out.
JDIMENSION rows_left_out(const std::string& path, JDIMENSION top) { return planned_read(path, top, top + 1).left_out; }

JpegSpec with_restarts(JpegSpec s, int mcus, bool arithmetic = false) {
  s.restart_mcus = mcus;
  s.arithmetic = arithmetic;
  return s;
}

// Below the top of a file with restart markers, a read starts at the marker
// where a row above the frame begins, a row whose first MCU starts an
// interval: the same bytes as reading every row.
TEST(PartialRead, StartsAtARestartMarkerAboveTheFrame) {
  const JpegSpec c420 = tall(3, 2, 2);  // 6 MCUs a row, 25 rows
  const struct {
    const char* name;
    JpegSpec spec;
    CropRect rect;
    JDIMENSION left_out;
  } cases[] = {
      {"every_row", tall(3, 2, 2, false, 1), {64, 48, 16, 350}, 21},
      {"two_rows_in_three_intervals", with_restarts(c420, 4), {64, 48, 16, 350}, 20},
      {"interval_of_23", with_restarts(c420, 23), {96, 16, 0, 384}, 23},
      {"no_row_starts_an_interval_above", with_restarts(c420, 23), {64, 48, 16, 350}, 0},
      {"interval_of_5", with_restarts(c420, 5), {64, 48, 16, 350}, 20},
      {"grey", with_restarts(tall(1, 1, 1), 7), {48, 40, 0, 350}, 42},
      {"grey_2x2_sampling", with_restarts(tall(1, 2, 2), 7), {48, 40, 0, 350}, 21},
      {"422", with_restarts(tall(3, 2, 1), 4), {64, 48, 16, 350}, 42},
      {"arithmetic", with_restarts(c420, 3, true), {64, 48, 16, 350}, 21},
      {"444_odd_size", with_restarts(sized(90, 397, 3, 1, 1, 5), 8), {40, 30, 13, 300}, 36},
      {"to_the_last_row", tall(3, 2, 2, false, 2), {96, 176, 0, 224}, 14},
      {"canvas_extension", tall(3, 2, 2, false, 1), {200, 500, 16, 16}, 0},
      {"top", tall(3, 2, 2, false, 1), {64, 48, 16, 0}, 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.file(std::string(c.name) + ".jpg");
    write_file(src, make_jpeg(c.spec));
    ASSERT_NO_FATAL_FAILURE(expect_as_whole_read(dir, src, c.rect));
    const JDIMENSION top = c.rect.height + c.rect.y_offset > c.spec.height ? 0 : c.rect.y_offset / (8 * c.spec.v0);
    EXPECT_EQ(rows_left_out(src, top), c.left_out);
  }
}

// An input the damaged-crop fuzz target found: damage above the frame and
// inside it. Both reads refuse the frame at the same marker, but the codec
// counts into that message the bytes it set aside at markers before it; a
// read that started at a marker above the frame never met those, and counts
// fewer. So the crop did not decode what lies above that marker.
TEST(PartialRead, ACropBelowTheTopDecodesNothingAboveItsMarker) {
  const Bytes input =
      read_file(std::string(QUILTWIN_FUZZ_CORPUS) + "/damaged_crop/resumed_extraneous_count_83a247.bin");
  ASSERT_GT(input.size(), 6u);
  // The target's layout: the frame in bytes 0-3, the file from byte 6.
  const CropRect rect{1 + input[0] * 2, 1 + input[1] * 2, (input[2] & 0x3F) * 3, (input[3] & 0x3F) * 3};
  TempDir dir;
  const std::string src = dir.file("damaged.jpg"), out = dir.file("out.jpg");
  write_file(src, Bytes(input.begin() + 6, input.end()));
  ASSERT_GT(rows_left_out(src, static_cast<JDIMENSION>(rect.y_offset / 16)), 0u);
  const TransformResult resumed = crop_jpeg_file(src, out, rect, "", CODING_STANDARD, COPY_ALL);
  const TransformResult every = crop_jpeg_file(src, out, rect, "", CODING_STANDARD, COPY_ALL, whole_file());
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(every);
  EXPECT_FALSE(file_exists(out));
  EXPECT_NE(said(resumed).find("extraneous bytes before marker 0xd0"), std::string::npos) << said(resumed);
  EXPECT_NE(said(every).find("extraneous bytes before marker 0xd0"), std::string::npos) << said(every);
  // "Corrupt JPEG data: 3 extraneous bytes ...": fewer from the marker on.
  const std::string& a = resumed.reason.detail;
  const std::string& b = every.reason.detail;
  EXPECT_LT(std::atoi(a.c_str() + a.find(": ") + 2), std::atoi(b.c_str() + b.find(": ") + 2))
      << said(resumed) << " / " << said(every);
}

// Above the bottom of a file with restart markers, a read ends at the
// marker after the interval that holds the frame's last row (the first
// such row a whole number of intervals from the top): the same bytes as
// reading every row.
TEST(PartialRead, EndsAtTheRestartMarkerBelowTheFrame) {
  const JpegSpec c420 = tall(3, 2, 2);  // 6 MCUs a row, 25 rows
  const struct {
    const char* name;
    JpegSpec spec;
    CropRect rect;
    JDIMENSION ends_at;
  } cases[] = {
      {"top, every row", tall(3, 2, 2, false, 1), {64, 48, 16, 0}, 3},
      {"middle, started above too", tall(3, 2, 2, false, 1), {64, 48, 16, 176}, 14},
      {"two rows in three intervals", with_restarts(c420, 4), {64, 48, 16, 0}, 4},
      {"interval of 23, a whole one 23 rows down", with_restarts(c420, 23), {64, 48, 16, 0}, 23},
      {"grey", with_restarts(tall(1, 1, 1), 7), {48, 40, 0, 100}, 21},
      {"arithmetic", with_restarts(c420, 3, true), {64, 48, 16, 0}, 3},
      {"the last row", tall(3, 2, 2, false, 2), {96, 16, 0, 384}, 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.file("src.jpg");
    write_file(src, make_jpeg(c.spec));
    ASSERT_NO_FATAL_FAILURE(expect_as_whole_read(dir, src, c.rect));
    const int imcu = 8 * (c.spec.components == 1 ? 1 : c.spec.v0);
    const auto top = static_cast<JDIMENSION>(c.rect.y_offset / imcu);
    const auto rows = static_cast<JDIMENSION>((c.rect.y_offset + c.rect.height + imcu - 1) / imcu);
    EXPECT_EQ(planned_read(src, top, rows).ends_at, c.ends_at);
  }
}

// Markers between the image data and its end are kept, as a whole read
// keeps them.
TEST(PartialRead, MarkersAfterTheImageDataAreKept) {
  TempDir dir;
  for (int restarts : {0, 1}) {
    Bytes file = make_jpeg(tall(3, 2, 2, false, restarts));
    const Bytes note = {0xFF, 0xFE, 0x00, 0x06, 'n', 'o', 't', 'e'};
    file.insert(file.end() - 2, note.begin(), note.end());  // before the end of image
    const std::string src = dir.file("trailing.jpg"), partial = dir.file("p.jpg"), whole = dir.file("w.jpg");
    write_file(src, file);
    ASSERT_TRUE(crop_jpeg_file(src, partial, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL));
    ASSERT_TRUE(crop_jpeg_file(src, whole, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL, whole_file()));
    EXPECT_EQ(read_file(partial), read_file(whole)) << restarts;
  }
}

// The file cut off at half its length: the rows below lose their data.
Bytes truncated(Bytes file) {
  file.resize(file.size() / 2);
  return file;
}

TEST(PartialRead, DamageBelowTheFrameNoLongerCounts) {
  TempDir dir;
  const std::string src = dir.file("cut.jpg"), out = dir.file("out.jpg");
  const Bytes intact = make_jpeg(tall(3, 2, 2));
  write_file(src, truncated(intact));

  // Above the damage: the frame is saved, identical to the intact file's.
  const TransformResult top = crop_jpeg_file(src, out, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_TRUE(top) << said(top);
  const std::string reference = dir.file("reference.jpg"), intact_path = dir.file("intact.jpg");
  write_file(intact_path, intact);
  ASSERT_TRUE(crop_jpeg_file(intact_path, reference, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(read_file(out), read_file(reference));

  // Keeping every row changes nothing: the outcome is the file's and the
  // frame's alone.
  ASSERT_TRUE(crop_jpeg_file(src, out, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL, whole_file()));
  EXPECT_EQ(read_file(out), read_file(reference));

  // Reaching into it: the damage counts.
  const TransformResult bottom = crop_jpeg_file(src, out, {64, 48, 16, 340}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(bottom);
  EXPECT_NE(said(bottom).find("Premature end"), std::string::npos) << said(bottom);

  // Save Frame As writes nothing from the damaged rows.
  Frame frame;
  frame.source_path = src;
  frame.crop = {64, 48, 16, 340};
  const std::string saved = dir.file("saved.jpg");
  EXPECT_FALSE(save_frame(frame, RenderOptions{}, saved).ok);
  EXPECT_FALSE(file_exists(saved));
  frame.crop = {64, 48, 16, 0};
  EXPECT_TRUE(save_frame(frame, RenderOptions{}, saved).ok);
}

TEST(PartialRead, ProgressiveSourcesAreReadWhole) {
  TempDir dir;
  JpegSpec spec = tall(3, 2, 2);
  spec.progressive = true;
  const std::string src = dir.file("progressive.jpg"), out = dir.file("out.jpg");
  write_file(src, truncated(make_jpeg(spec)));
  // Every scan refines every row: damage anywhere spoils the top too.
  EXPECT_FALSE(crop_jpeg_file(src, out, {64, 48, 16, 0}, "", CODING_STANDARD, COPY_ALL));
}

TEST(PartialRead, HeaderDamageStillFails) {
  TempDir dir;
  Bytes file = make_jpeg(tall(3, 2, 2));
  file.resize(200);  // inside the tables
  const std::string src = dir.file("header.jpg"), out = dir.file("out.jpg");
  write_file(src, file);
  EXPECT_FALSE(crop_jpeg_file(src, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  write_file(src, Bytes{});
  const TransformResult empty = crop_jpeg_file(src, out, {16, 16, 0, 0}, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(empty);
  EXPECT_NE(said(empty).find("Empty input file"), std::string::npos) << said(empty);
}

}  // namespace
}  // namespace quiltwin
