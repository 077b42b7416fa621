// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/app_options.h"
#include "core/document/frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Saves frames cut from a small generated photo and compares the result with the source, the drop
// images and the reported drop rectangles, mostly coefficient by coefficient. SetUp prepares a
// photo, an empty drop folder and a frame without drops; a test that needs a logo or legend first
// writes it with drop_image and then sets the frame's drop numbers. Failing saves are checked for
// what they leave behind: the old target, the source when it is also the target, and temporary
// files. The last test covers the permissions of replaced and new files.
class SaveFrame : public ::testing::Test {
 protected:
  TempDir dir;
  AppOptions options;
  std::string src = dir.file("photo.jpg");
  std::string target = dir.file("frame.jpg");
  Frame frame;

  void SetUp() override {
    std::filesystem::create_directory(dir.file("drop"));
    build_drop_image_paths(options, dir.path());
    JpegSpec s;
    s.width = 96;
    s.height = 64;
    s.h0 = 2;
    s.v0 = 1;  // 16 x 8 blocks
    write_file(src, make_jpeg(s));
    frame.source_path = src;
    // Width, height, x, y. The offsets 16 and 8 are whole multiples of the 16 x 8 block, so the
    // crop starts on a block corner and its coefficients can be compared directly with the
    // source's.
    frame.crop = {64, 32, 16, 8};
    frame.block_width = 16;
    frame.block_height = 8;
  }
  // The same 2 x 1 sampling as the photo, which a drop needs. The file name must carry the
  // matching suffix: 16/8 by 8/8 gives _2x1. The seed sets the content apart from the photo's,
  // which the block comparisons depend on.
  void drop_image(const std::string& name, int w, int h, unsigned seed) {
    JpegSpec s;
    s.width = w;
    s.height = h;
    s.h0 = 2;
    s.v0 = 1;
    s.seed = seed;
    write_file(dir.file("drop/" + name), make_jpeg(s));
  }
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    // Looks only at the top folder, where the source and the targets lie; rfind with position 0
    // tests for a prefix.
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".quiltwin", 0) == 0) names.push_back(e.path());
    return names;
  }
};

// Where the logo and legend are said to land is where the save puts them:
// the saved frame's blocks differ from the bare frame's there and nowhere
// else, also for a frame of a photo shown upright; one that cannot go in
// says why.
TEST_F(SaveFrame, TheDropsLandWhereTheyAreSaidTo) {
  drop_image("logo_2x1.jpg", 24, 12, 7);
  drop_image("legend1_2x1.jpg", 40, 16, 9);
  // For the frame shown turned a quarter, whose blocks are then 8 x 16: the
  // same images turned, in the same tables.
  for (const char* name : {"logo", "legend1"})
    ASSERT_TRUE(rotate_jpeg_file(dir.file(std::string("drop/") + name + "_2x1.jpg"),
                                 dir.file(std::string("drop/") + name + "_1x2.jpg"), Rotation::Rotate90, true, "",
                                 CODING_STANDARD, COPY_ALL)
                    .written);
  const RenderOptions o = render_options(options);
  for (const Rotation upright : {Rotation::None, Rotation::Rotate90, Rotation::Rotate180}) {
    SCOPED_TRACE(static_cast<int>(upright));
    Frame f = frame;
    // Reaches the photo's right and bottom edges (16 + 80 = 96, 8 + 56 = 64) and leaves room for
    // both images side by side: 24 + 40 = 64 of 80 pixels.
    f.crop = {80, 56, 16, 8};
    f.upright = upright;
    // The bare frame is saved and read first, because the stamped one goes to the same target and
    // replaces it.
    ASSERT_TRUE(save_frame(f, o, target).ok);
    const Coefficients bare = read_coefficients(target);
    f.drop_logo = 1;
    f.drop_legend = 1;
    const FrameDrops drops = frame_drops(f, o);
    const SaveResult saved = save_frame(f, o, target);
    ASSERT_TRUE(saved.ok) << describe_failure(saved);
    const Coefficients stamped = read_coefficients(target);
    // The luma blocks that changed, against the rectangles said.
    const Component &a = bare.comps[0], &b = stamped.comps[0];
    std::vector<bool> said(a.width_in_blocks * a.height_in_blocks, false);
    for (const DropShown* d : {&drops.logo, &drops.legend}) {
      // The width is checked as well, since a width of 0 stands for a drop that does not go in and
      // would mark no blocks.
      ASSERT_TRUE(d->asked && d->refusal.empty() && d->at.width > 0) << d->path;
      // Pixels to 8 x 8 luma blocks, the start rounded down and the end rounded up. A rectangle
      // from 0 with a height of 12 covers (0 + 12 + 7) / 8 = 2 rows, as a partly covered block
      // changes too.
      for (int y = d->at.y_offset / 8; y < (d->at.y_offset + d->at.height + 7) / 8; ++y)
        for (int x = d->at.x_offset / 8; x < (d->at.x_offset + d->at.width + 7) / 8; ++x)
          said[static_cast<std::size_t>(y) * a.width_in_blocks + static_cast<std::size_t>(x)] = true;
    }
    for (unsigned y = 0; y < a.height_in_blocks; ++y)
      for (unsigned x = 0; x < a.width_in_blocks; ++x) {
        // Compares all 64 coefficients of a block. The equality below works both ways: a change
        // outside the rectangles fails, and so does an unchanged block inside them.
        const bool changed = std::memcmp(a.block(y, x), b.block(y, x), 64 * sizeof(std::int16_t)) != 0;
        EXPECT_EQ(changed, said[y * a.width_in_blocks + x]) << "block " << x << "," << y;
      }
  }
  // A legend wider than the frame does not go in, and says so.
  drop_image("legend1_2x1.jpg", 200, 16, 9);
  // This frame is 64 pixels wide against the legend's 200. The file was replaced under the same
  // name and o is reused, so the answer must reflect the file as it is now.
  Frame f = frame;
  f.drop_legend = 1;
  const FrameDrops too_wide = frame_drops(f, o);
  EXPECT_TRUE(too_wide.legend.asked && too_wide.legend.at.width == 0 && !too_wide.legend.refusal.empty());
  EXPECT_FALSE(too_wide.logo.asked);
}

TEST_F(SaveFrame, PlainFrameIsTheCrop) {
  ASSERT_TRUE(save_frame(frame, render_options(options), target).ok);
  const std::string plain = dir.file("plain.jpg");
  ASSERT_TRUE(crop_jpeg_file(src, plain, {64, 32, 16, 8}, "", CODING_STANDARD, COPY_ALL));
  // Compares whole files, so the markers and tables must match as well as the picture.
  EXPECT_EQ(read_file(target), read_file(plain));
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(SaveFrame, LogoBottomLeftLegendBottomRightForTheBlockSize) {
  drop_image("logo_2x1.jpg", 16, 8, 5);
  drop_image("legend2_2x1.jpg", 32, 16, 6);
  frame.drop_logo = 1;
  frame.drop_legend = 2;
  ASSERT_TRUE(save_frame(frame, render_options(options), target, "note").ok);
  Coefficients o = read_coefficients(target), logo = read_coefficients(dir.file("drop/logo_2x1.jpg")),
               legend = read_coefficients(dir.file("drop/legend2_2x1.jpg")), s = read_coefficients(src);
  ASSERT_EQ(o.width, 64);
  // The frame is 8 x 4 luma blocks, so row 3, column 0 is its bottom left. 128 bytes are one block
  // of 64 two-byte coefficients.
  EXPECT_EQ(std::memcmp(o.comps[0].block(3, 0), logo.comps[0].block(0, 0), 128), 0);
  // The legend is 4 x 2 blocks; its last block (1, 3) must land on the frame's last block (3, 7).
  EXPECT_EQ(std::memcmp(o.comps[0].block(3, 7), legend.comps[0].block(1, 3), 128), 0);
  // Away from the drops the photo shows through: the crop offset 16, 8 is source column 2, row 1.
  EXPECT_EQ(std::memcmp(o.comps[0].block(0, 0), s.comps[0].block(1, 2), 128), 0);
  int comments = 0;
  // 0xFE is the JPEG comment marker. The note must appear once, however many steps the save took.
  for (const Marker& m : list_markers(read_file(target))) comments += m.code == 0xFE;
  EXPECT_EQ(comments, 1);
}

struct FailCase {
  const char* name;
  bool logo_too_big;  // else: the legend variant is missing
};

class SaveFrameFailure : public SaveFrame, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SaveFrameFailure, LeavesTheTargetAsItWas) {
  drop_image("logo_2x1.jpg", GetParam().logo_too_big ? 128 : 16, 8, 5);
  frame.drop_logo = 1;
  // Legend 3 has no file in the drop folder. In that case the logo itself fits, so the save fails
  // only at the legend; in the other the 128 pixel logo exceeds the 64 pixel frame.
  frame.drop_legend = GetParam().logo_too_big ? 0 : 3;
  write_file(target, {'o', 'l', 'd'});
  chmod(target.c_str(), 0640);
  SaveResult r = save_frame(frame, render_options(options), target);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(said(r).empty());
  EXPECT_EQ(read_file(target), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(leftovers().empty());

  // The same failure with no target there before: none may appear.
  std::filesystem::remove(target);
  EXPECT_FALSE(save_frame(frame, render_options(options), target).ok);
  EXPECT_FALSE(file_exists(target));
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SaveFrameFailure,
                         ::testing::Values(FailCase{"logo_larger_than_frame", true}, FailCase{"missing_legend", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The save dialog proposes the document's own file.
TEST_F(SaveFrame, FailingHalfWayOntoTheSourceKeepsItIntact) {
  drop_image("logo_2x1.jpg", 16, 8, 5);
  frame.drop_logo = 1;
  frame.drop_legend = 1;  // no such variant: fails after the crop and the logo
  const Bytes before = read_file(src);
  EXPECT_FALSE(save_frame(frame, render_options(options), src).ok);
  EXPECT_EQ(read_file(src), before);
  EXPECT_TRUE(leftovers().empty());

  // Without the legend the same save onto the source succeeds, and the photo shrinks from 96 to 64
  // pixels wide.
  frame.drop_legend = 0;
  ASSERT_TRUE(save_frame(frame, render_options(options), src).ok);
  EXPECT_EQ(read_coefficients(src).width, 64);
}

TEST_F(SaveFrame, ReplacedTargetKeepsItsPermissions) {
  write_file(target, {1});
  // 0604 is unlike what a usual umask gives a new file (022 gives 0644), so a match shows that the
  // old mode was carried over.
  chmod(target.c_str(), 0604);
  ASSERT_TRUE(save_frame(frame, render_options(options), target).ok);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  const std::string fresh = dir.file("fresh.jpg");
  ASSERT_TRUE(save_frame(frame, render_options(options), fresh).ok);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once; it applies to
  // the whole process.
  const mode_t mask = umask(0);
  umask(mask);
  // A new file gets the mode an ordinary create would give it, 0666 less the umask.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

}  // namespace
}  // namespace quiltwin
