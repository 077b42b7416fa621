// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged photos: a frame is written only when its data is known to be
// sound, whatever part of the file it needs, and a damaged photo is never
// replaced by its own re-encoding.
#include <gtest/gtest.h>

#include "core/document/frame.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

enum class Damage { Garbage, BogusEnd, Truncation };
enum class Where { InsideFrame, BelowFrame, AboveFrame };

// The entropy-coded data of the file's one scan: [first, last).
std::pair<std::size_t, std::size_t> scan_data(const Bytes& f) {
  std::size_t sos = 0;
  for (std::size_t i = 2; i + 3 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == 0xDA) {
      sos = i + 2 + ((f[i + 2] << 8) | f[i + 3]);
      break;
    }
  return {sos, f.size() - 2};
}

Bytes damaged(Bytes f, Damage kind, double at) {
  const auto [first, last] = scan_data(f);
  const std::size_t p = first + static_cast<std::size_t>((last - first) * at);
  switch (kind) {
    case Damage::Garbage: {  // no 0xFF: no marker made up, and none lost
      auto marker_at = [&f](std::size_t i) { return f[i] == 0xFF && (f[i + 1] & 0xF8) == 0xD0; };
      std::size_t q = p;
      for (std::size_t i = q - 1; i < q + 50; ++i)
        if (marker_at(i)) q = i + 2;
      for (std::size_t i = 0; i < 50; ++i) f[q + i] = static_cast<std::uint8_t>((i * 37 + 11) % 255);
      break;
    }
    case Damage::BogusEnd:
      f[p] = 0xFF;
      f[p + 1] = 0xD9;
      break;
    case Damage::Truncation:
      f.resize(p);
      break;
  }
  return f;
}

struct DamageCase {
  const char* name;
  Damage kind;
  Where where;
  int restart_rows;
  bool arithmetic;
  bool frame_given;  // else refused, nothing written
};

// A 96 x 400 photo; the frame is its top 160 rows, 40% of its data, or for
// damage above it its bottom 160 rows. (Damage
// that decodes cleanly cannot be told from a picture: garbage inside an
// interval between restart markers often does, as the codes fall back into
// step before the marker.)
const DamageCase kCases[] = {
    {"garbage_inside", Damage::Garbage, Where::InsideFrame, 0, false, false},
    {"bogus_end_inside_restarts", Damage::BogusEnd, Where::InsideFrame, 2, false, false},
    // Without restart markers the decoder may meet damage far from where it
    // began: anywhere in the scan fails the frame.
    {"garbage_below", Damage::Garbage, Where::BelowFrame, 0, false, false},
    // After a restart marker below the frame, with every marker in its
    // place, damage cannot reach back into it.
    {"garbage_below_restarts", Damage::Garbage, Where::BelowFrame, 2, false, true},
    {"bogus_end_inside", Damage::BogusEnd, Where::InsideFrame, 0, false, false},
    {"bogus_end_below", Damage::BogusEnd, Where::BelowFrame, 0, false, false},
    // An end marker where a restart marker should follow: not every marker
    // is where it must be.
    {"bogus_end_below_restarts", Damage::BogusEnd, Where::BelowFrame, 2, false, false},
    {"truncated_inside", Damage::Truncation, Where::InsideFrame, 0, false, false},
    // The file merely ends early: the frame above the cut is the whole file's.
    {"truncated_below", Damage::Truncation, Where::BelowFrame, 0, false, true},
    {"truncated_below_restarts", Damage::Truncation, Where::BelowFrame, 2, false, true},
    {"arithmetic_garbage_inside", Damage::Garbage, Where::InsideFrame, 0, true, false},
    {"arithmetic_garbage_below", Damage::Garbage, Where::BelowFrame, 0, true, false},
    {"arithmetic_garbage_below_restarts", Damage::Garbage, Where::BelowFrame, 2, true, true},
    {"arithmetic_truncated_below", Damage::Truncation, Where::BelowFrame, 0, true, true},
    // Above the frame likewise: only restart markers all in their places
    // keep it out.
    {"garbage_above", Damage::Garbage, Where::AboveFrame, 0, false, false},
    {"garbage_above_restarts", Damage::Garbage, Where::AboveFrame, 2, false, true},
    {"bogus_end_above_restarts", Damage::BogusEnd, Where::AboveFrame, 2, false, false},
    {"arithmetic_garbage_above_restarts", Damage::Garbage, Where::AboveFrame, 2, true, true},
};

class DamagedPhoto : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPhoto, FrameIsExactOrNotWritten) {
  const DamageCase& c = GetParam();
  TempDir dir;
  JpegSpec spec = sized(96, 400, 3, 2, 2, 7);
  spec.restart_rows = c.restart_rows;
  spec.arithmetic = c.arithmetic;
  const Bytes intact = make_jpeg(spec);
  const std::string good = dir.file("good.jpg"), bad = dir.file("bad.jpg");
  write_file(good, intact);
  write_file(bad, damaged(intact, c.kind, c.where == Where::BelowFrame ? 0.75 : 0.15));
  const CropRect frame_rect{96, 160, 0, c.where == Where::AboveFrame ? 240 : 0};
  const std::string expected = dir.file("expected.jpg"), out = dir.file("out.jpg");
  ASSERT_TRUE(crop_jpeg_file(good, expected, frame_rect, "", CODING_STANDARD, COPY_ALL));

  const TransformResult r = crop_jpeg_file(bad, out, frame_rect, "", CODING_STANDARD, COPY_ALL);
  Frame frame;
  frame.source_path = bad;
  frame.crop = frame_rect;
  const std::string saved = dir.file("saved.jpg");
  const SaveResult s = save_frame(frame, RenderOptions{}, saved);
  if (c.frame_given) {
    ASSERT_TRUE(r) << said(r);
    EXPECT_EQ(read_file(out), read_file(expected));
    ASSERT_TRUE(s.ok) << said(s);
    EXPECT_EQ(read_file(saved), read_file(expected));
    // Exact, and the damage the read met below is said, with where it is
    // (a read that starts at a restart marker below damage above never
    // meets it; nor does one that ends at the marker below the frame, as a
    // read does when every marker is in its place, as garbage leaves them).
    const bool read_past = c.restart_rows == 0 || c.kind != Damage::Garbage;
    if (c.where == Where::BelowFrame && read_past) {
      EXPECT_GE(r.damaged_at, 0);
      EXPECT_FALSE(said(r).empty());
      EXPECT_TRUE(s.damage_outside.damage()) << said(s.damage_outside);
      EXPECT_EQ(s.damage_outside.at, r.damaged_at);
    }
  } else {
    EXPECT_FALSE(r);
    EXPECT_FALSE(said(r).empty());
    EXPECT_FALSE(file_exists(out));
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(file_exists(saved));
  }
  // Keeping every row decides the same.
  TransformControl all;
  all.read_whole_source = true;
  EXPECT_EQ(crop_jpeg_file(bad, out, frame_rect, "", CODING_STANDARD, COPY_ALL, all).ok, c.frame_given);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPhoto, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A damaged photo turned or stamped in place keeps its file; to another
// file the turn is written, and says the source is damaged.
TEST(DamagedPhotoInPlace, IsNeverReplacedByItsReEncoding) {
  TempDir dir;
  const Bytes bad = damaged(make_jpeg(sized(96, 400)), Damage::BogusEnd, 0.5);
  const std::string photo = dir.file("photo.jpg"), logo = dir.file("logo.jpg"), elsewhere = dir.file("turned.jpg");
  write_file(logo, make_jpeg(sized(16, 16)));
  for (int op = 0; op < 2; ++op) {
    SCOPED_TRACE(op);
    write_file(photo, bad);
    const TransformResult r =
        op == 0 ? rotate_jpeg_file(photo, photo, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL)
                : drop_jpeg_file(photo, logo, photo, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_STANDARD,
                                 COPY_ALL);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.source_kept);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(read_file(photo), bad);
  }
  const TransformResult t =
      rotate_jpeg_file(photo, elsewhere, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL);
  EXPECT_FALSE(t);
  EXPECT_FALSE(t.source_kept);
  EXPECT_TRUE(t.written);
  EXPECT_EQ(read_file(photo), bad);
}

// A join whose output is one of its sources follows the crop: where a
// frame of it fails for its damage, the photo is left as it was (its grid
// would lose the rest of it with the frame); a frame above the damage is
// exact, and the grid is written.
TEST(DamagedPhotoInPlace, AJoinOntoItsDamagedSourceFollowsTheCrop) {
  TempDir dir;
  const Bytes bad = damaged(make_jpeg(sized(96, 400, 3, 2, 2, 7)), Damage::Truncation, 0.75);
  const std::string photo = dir.file("photo.jpg"), good = dir.file("good.jpg");
  write_file(good, make_jpeg(sized(96, 160, 3, 2, 2, 3)));
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "a frame inside the damage" : "a frame above it");
    write_file(photo, bad);
    FrameList list;
    Frame a, b;
    a.source_path = good;
    a.title = "good.jpg";
    a.crop = {96, 160, 0, 0};
    b = a;
    b.source_path = photo;
    b.title = "photo.jpg";
    b.crop = {96, 160, 0, inside ? 240 : 0};
    a.block_width = a.block_height = b.block_width = b.block_height = 16;
    ASSERT_TRUE(add_frame(list, a));
    ASSERT_TRUE(add_frame(list, b));
    const JoinReport r = join_project(list, ProjectLayout{2, 1, 0, 0, ""}, RenderOptions{}, photo);
    if (inside) {
      EXPECT_FALSE(r.written);
      EXPECT_TRUE(r.source_kept);
      EXPECT_NE(said(r).find("it was left as it was"), std::string::npos) << said(r);
      EXPECT_EQ(read_file(photo), bad);
    } else {
      EXPECT_TRUE(r.written) << said(r);
      EXPECT_EQ(read_coefficients(photo).width, 192);
    }
  }
}

}  // namespace
}  // namespace quiltwin
