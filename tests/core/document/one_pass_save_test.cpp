// SPDX-License-Identifier: GPL-3.0-or-later
// A frame saved in one pass against the crop to a file and each drop into
// it in turn: the same bytes, the same result and message, for each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/app/app_options.h"
#include "core/document/frame.h"
#include "core/transform/rotate.h"
#include "core/view/orientation.h"
#include "support/join_reference.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Saves the same frame by two routes and expects the same outcome: save_frame in one pass, and
// save_frame_by_steps as the reference. A table of cases sets up photo, crop, drop images and
// options through the fixture, and the parameterised test runs the comparison. The fixture's
// frame, options, note and control are shared by both routes, so a change made by a case reaches
// both. A last test decodes saved frames and checks that logo and legend stand upright in their
// corners for the eight orientations.
Marker exif(int w, int h, bool big_endian = false) { return {0xE1, make_exif(big_endian, w, h)}; }
// 0xFE marks a JPEG comment segment. The text goes in without a terminating zero.
Marker comment(const std::string& text) { return {0xFE, Bytes(text.begin(), text.end())}; }

// The members are public because the builders in the table are plain functions, not members of the
// fixture.
class OnePassSave : public ::testing::Test {
 public:
  TempDir dir;
  AppOptions options;
  Frame frame;
  std::string note;
  TransformControl control;

  void SetUp() override {
    // The default file bases start with drop, so the images written by drops have to lie in this
    // folder to be found.
    std::filesystem::create_directory(dir.file("drop"));
    build_drop_image_paths(options, dir.path());
    // Fits photos sampled 2 by 2 and selects the drop images named 2x2. A case with other sampling
    // has to change it.
    frame.block_width = frame.block_height = 16;
  }
  std::string photo(const std::string& name, const JpegSpec& spec) {
    write_file(dir.file(name), make_jpeg(spec));
    return dir.file(name);
  }
  // Sets path, crop and drops anew on each call but leaves upright and the block size alone, so a
  // case that changes those keeps them for its later frames.
  void source(const std::string& path, CropRect crop, int logo = 0, int legend = 0) {
    frame.source_path = path;
    frame.crop = crop;
    frame.drop_logo = logo;
    frame.drop_legend = legend;
  }
  // Logo and legends for a block size, in tables of their own.
  void drops(const char* blocks = "2x2", int components = 3, int quality = 40, int h0 = 2, int v0 = 2) {
    JpegSpec logo = sized(32, 16, components, h0, v0, 5);
    logo.quality = quality;
    photo(std::string("drop/logo_") + blocks + ".jpg", logo);
    JpegSpec legend = sized(48, 32, components, h0, v0, 7);
    // With the default quality of 40 the legend gets 80, so logo and legend differ in quality from
    // each other.
    legend.quality = 100 - quality / 2;
    photo(std::string("drop/legend1_") + blocks + ".jpg", legend);
    // The second legend has the picture of the first but is coded progressively, so cases that use
    // legend 2 cover such a drop image too.
    legend.progressive = true;
    photo(std::string("drop/legend2_") + blocks + ".jpg", legend);
  }

  // The two routes write to separate files, and the names stay the same from call to call. The
  // presence of a file is compared after failures too, the bytes only where both routes succeeded.
  void expect_same() {
    const std::string ref = dir.file("steps.jpg"), out = dir.file("one-pass.jpg");
    const SaveResult a = save_frame_by_steps(frame, render_options(options), ref, note, control);
    const SaveResult b = save_frame(frame, render_options(options), out, note, control);
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(said(a), said(b));
    EXPECT_EQ(file_exists(ref), file_exists(out));
    if (a.ok && b.ok) {
      EXPECT_TRUE(read_file(ref) == read_file(out)) << "the frames differ";
    }
  }
};

// A builder leaves its last frame for the test to compare. One that covers several variants calls
// expect_same itself between them.
struct Case {
  const char* name;
  void (*build)(OnePassSave&);
};

const Case kCases[] = {
    {"PlainFrame",
     [](OnePassSave& t) {
       // The crop is given as width, height, left and top: 64 by 32 pixels taken at 16, 16.
       t.source(t.photo("a.jpg", sized(160, 96)), {64, 32, 16, 16});
     }},
    {"LogoAndLegendInOtherTables",
     [](OnePassSave& t) {
       t.drops();
       // Frames with both drops need room side by side: the logo is 32 wide and the legend 48,
       // which fits in 96.
       t.source(t.photo("a.jpg", sized(160, 96)), {96, 64, 32, 16}, 1, 1);
     }},
    // Framed on the upright picture of a photo stored turned, saved as the
    // photo lies: the logo and legend of the picture as shown, turned to
    // lie so, in the corners it shows at its bottom.
    {"StoredTurnedLogoAndLegendAsShown",
     [](OnePassSave& t) {
       t.drops();
       t.source(t.photo("a.jpg", sized(160, 96)), {96, 64, 32, 16}, 1, 1);
       t.frame.upright = Rotation::Rotate90;
     }},
    {"StoredTurnedEachWay",
     [](OnePassSave& t) {
       t.drops();
       for (Rotation r : {Rotation::FlipHorizontal, Rotation::Rotate180, Rotation::FlipVertical, Rotation::Transpose,
                          Rotation::Transverse, Rotation::Rotate270}) {
         t.source(t.photo("a.jpg", sized(150, 101)), {92, 52, 16, 16}, 1, 2);
         t.frame.upright = r;
         t.expect_same();
       }
       // The one turn left out of the loop, compared by the test itself after the builder returns.
       t.frame.upright = Rotation::Rotate90;
     }},
    {"StoredTurnedWithSamplingThatTurns",
     [](OnePassSave& t) {
       // The photo is sampled 2 by 1, so a quarter turn makes that 1 by 2. The drop images have to
       // match the picture as shown, both in their sampling and in the block size in their names.
       t.drops("1x2", 3, 40, 1, 2);  // the picture shown: 8 x 16 blocks
       t.source(t.photo("a.jpg", sized(128, 96, 3, 2, 1, 3)), {96, 64, 16, 8}, 1, 1);
       // The fixture starts with 16 by 16, but this photo's own blocks are 16 by 8.
       t.frame.block_height = 8;
       t.frame.upright = Rotation::Rotate270;
     }},
    {"OffTheBlockGrid",
     [](OnePassSave& t) {
       t.drops();
       // The offset 9, 7 lies inside the first 16 by 16 block, and 92 by 52 is not a whole number
       // of blocks either.
       t.source(t.photo("a.jpg", sized(150, 101)), {92, 52, 9, 7}, 1, 2);
     }},
    {"LargerThanThePhoto",
     [](OnePassSave& t) {
       t.drops();
       t.source(t.photo("a.jpg", sized(70, 50)), {160, 96, 16, 16}, 1, 1);
     }},
    {"EachCodingAndCopyOption",
     [](OnePassSave& t) {
       t.drops();
       JpegSpec s = sized(128, 96);
       s.markers = {exif(128, 96), comment("kept")};
       t.source(t.photo("a.jpg", s), {64, 48, 16, 0}, 1, 1);
       t.note = "frame";
       // Nine combinations, each compared in the loop. The note is set, so the comment written
       // under each copy option is compared as well.
       for (int coding : {0, 1, 2})
         for (int copy : {0, 1, 2}) {
           t.options.coding_method = coding;
           t.options.copy_option = copy;
           t.expect_same();
         }
     }},
    {"ExifFirst",
     [](OnePassSave& t) {
       t.drops();
       JpegSpec s = sized(128, 96);
       // Without the JFIF segment the Exif segment comes first in the file, and it is written
       // big-endian here.
       s.jfif = false;
       s.markers = {exif(128, 96, true)};
       t.source(t.photo("a.jpg", s), {64, 48, 0, 16}, 0, 1);
     }},
    {"ProgressiveAndArithmeticSources",
     [](OnePassSave& t) {
       t.drops();
       JpegSpec s = sized(128, 96);
       s.progressive = true;
       t.source(t.photo("p.jpg", s), {64, 48, 16, 16}, 1, 1);
       t.expect_same();
       // Has to be switched off again, as the same spec goes on to describe the photo with
       // arithmetic coding.
       s.progressive = false;
       s.arithmetic = true;
       t.source(t.photo("a.jpg", s), {64, 48, 16, 16}, 1, 1);
     }},
    {"GreyAndCmyk",
     [](OnePassSave& t) {
       // Grey drop images in blocks of 8 by 8, which the frame's block size below has to match for
       // them to be found.
       t.drops("1x1", 1, 40, 1, 1);
       t.frame.block_width = t.frame.block_height = 8;
       t.source(t.photo("g.jpg", sized(96, 64, 1, 1, 1)), {48, 40, 8, 8}, 1, 1);
       t.expect_same();
       JpegSpec cmyk = sized(96, 64, 4, 1, 1);
       cmyk.jfif = false;
       cmyk.markers = {exif(96, 64)};
       t.source(t.photo("c.jpg", cmyk), {48, 40, 8, 8}, 1, 0);  // a grey logo into CMYK: refused
       t.expect_same();
       // The same CMYK photo without drops, so the crop alone is compared.
       t.source(t.photo("c.jpg", cmyk), {48, 40, 8, 8});
     }},
    {"GreyLogoIntoAColourFrame",  // luma, with neutral chroma
     [](OnePassSave& t) {
       // The images are grey with sampling 1 by 1 but carry 2x2 in their names, because they are
       // looked up by the colour frame's block size.
       t.drops("2x2", 1, 40, 1, 1);
       t.source(t.photo("a.jpg", sized(160, 96)), {96, 64, 16, 16}, 1, 1);
     }},
    {"DropsThatFail",
     [](OnePassSave& t) {
       t.drops();
       const std::string a = t.photo("a.jpg", sized(160, 96));
       t.source(a, {64, 48, 0, 0}, 1, 3);  // no legend 3
       t.expect_same();
       t.source(a, {16, 16, 0, 0}, 1, 0);  // the logo is larger than the frame
       t.expect_same();
       // Removed after the earlier frames used it, so the last one asks for a logo whose file is
       // gone.
       std::filesystem::remove(t.dir.file("drop/logo_2x2.jpg"));
       t.source(a, {64, 48, 0, 0}, 1, 1);
     }},
    {"DamagedSources",
     [](OnePassSave& t) {
       Bytes b = make_jpeg(sized(64, 256));
       // The file keeps two thirds of its bytes, which leaves the upper part of the tall picture
       // readable and cuts the lower part off.
       b.resize(b.size() * 2 / 3);
       write_file(t.dir.file("cut.jpg"), b);
       t.source(t.dir.file("cut.jpg"), {64, 32, 0, 0});  // above the cut
       t.expect_same();
       t.source(t.dir.file("cut.jpg"), {64, 64, 0, 192});  // across it
       t.expect_same();
       // This file is not written, so both routes have to report the missing source in the same
       // way.
       t.source(t.dir.file("gone.jpg"), {16, 16, 0, 0});
     }},
    {"RealFiles",
     [](OnePassSave& t) {
       t.drops();
       t.source(testdata("testorig.jpg"), {112, 80, 16, 16}, 1, 1);
       t.expect_same();
       t.source(testdata("exif-be-59x100.jpg"), {59, 100, 0, 0}, 0, 1);
       t.expect_same();
       t.source(testdata("testimgari.jpg"), {227, 149, 0, 0}, 1, 2);
       t.expect_same();
       t.source(testdata("monkey12.jpg"), {64, 64, 16, 16});
       t.expect_same();
       t.source(testdata("testimgint.jpg"), {96, 64, 128, 80}, 1, 0);
       t.expect_same();
       t.frame.block_width = t.frame.block_height = 8;
       t.source(testdata("exif-le-100x68.jpg"), {48, 40, 8, 8});
     }},
    {"AMemoryLimitThatRefusesBoth",
     [](OnePassSave& t) {
       // 4096 bytes are too few for a photo of this size, and both routes get the same control.
       t.control.memory_limit = 4096;
       t.source(t.photo("a.jpg", sized(320, 240)), {160, 96, 0, 0});
     }},
    {"MemoryOfAFrameAwayFromTheCorner",  // the crop's workspace counts once, in whole iMCUs
     [](OnePassSave& t) {
       // The 12 MiB are 2048 by 2048 pixels with 1.5 samples each, as chroma is halved both ways,
       // at two bytes a coefficient.
       const std::string a = t.photo("a.jpg", sized(2048, 2048));  // 12 MiB of blocks
       // The limits run from below the size of the photo's blocks to well above it, so a route
       // that counted its memory differently could succeed where the other fails.
       for (std::uint64_t mib : {8, 20, 30, 40}) {
         t.control.memory_limit = mib << 20;
         t.source(a, {2000, 2000, 16, 16});
         t.expect_same();
       }
     }},
};

class OnePassSaveCases : public OnePassSave, public ::testing::WithParamInterface<Case> {};

// Makes the last comparison of a case, and for cases with a single frame the only one.
TEST_P(OnePassSaveCases, GivesTheBytesOfTheSteps) {
  GetParam().build(*this);
  expect_same();
}

// Seen upright, a frame saved from a photo stored turned has its logo
// upright in its bottom-left corner and its legend in the bottom-right:
// each pixel there is the image's pixel, up to the decoder's rounding.
TEST_F(OnePassSave, AStoredTurnedFrameShowsItsLogoAndLegendUpright) {
  photo("drop/logo_2x2.jpg", sized(32, 16, 3, 2, 2, 5));
  photo("drop/legend1_2x2.jpg", sized(48, 32, 3, 2, 2, 7));
  const Pixels logo = decode_pixels(dir.file("drop/logo_2x2.jpg"));
  const Pixels legend = decode_pixels(dir.file("drop/legend1_2x2.jpg"));
  for (int tag = 1; tag <= 8; ++tag) {
    SCOPED_TRACE(tag);
    // Both sides of the crop and its offsets are multiples of 16, so nothing is rounded to blocks.
    // The shorter side, 80, is just the logo's 32 plus the legend's 48, so both fit side by side
    // when a quarter turn makes it the width.
    source(photo("a.jpg", sized(160, 128, 3, 2, 2, 9)), {96, 80, 32, 16}, 1, 1);
    frame.upright = rotation_for_orientation(tag);
    const std::string out = dir.file("frame.jpg");
    ASSERT_TRUE(save_frame(frame, render_options(options), out).ok);
    const Pixels saved = decode_pixels(out);
    ASSERT_TRUE(saved.ok);
    // Orientations 5 to 8 swap the sides: the saved 96 by 80 is seen as 80 by 96.
    const Point up = upright_size(saved.width, saved.height, tag);
    int worst = 0;
    auto compare = [&](const Pixels& image, int ux0, int uy0) {
      // Inside its edges, where the picture beside it does not blend in.
      for (int y = 4; y < image.height - 4; ++y)
        for (int x = 4; x < image.width - 4; ++x) {
          // The loops run over the upright picture, while the saved pixels lie as the photo was
          // stored, so each point is mapped back before the two are compared.
          const Point f = to_file(Point{ux0 + x, uy0 + y}, saved.width, saved.height, tag);
          for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(saved.data[(std::size_t(f.y) * saved.width + f.x) * 3 + c]) -
                                             int(image.data[(std::size_t(y) * image.width + x) * 3 + c])));
        }
    };
    // The logo starts at the left edge and the legend ends at the right one, both resting on the
    // bottom. Unturned, in 96 by 80, that puts the logo at 0, 64 and the legend at 48, 48.
    compare(logo, 0, up.y - logo.height);
    compare(legend, up.x - legend.width, up.y - legend.height);
    EXPECT_LE(worst, 12);  // a logo on its side, or in another corner, is off by far more
  }
}

// The case name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, OnePassSaveCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quiltwin
