// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass join against the frame-by-frame procedure: the same bytes,
// the same report, for each case of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/app/app_options.h"
#include "core/project/join.h"
#include "core/transform/drop_blocks.h"
#include "core/transform/exif.h"
#include "core/transform/grid.h"
#include "core/transform/rotate.h"
#include "core/transform/source_blocks.h"
#include "core/view/orientation.h"
#include "support/join_reference.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Keeps the first part of the file, rounded down: 0.55 of 1001 bytes leaves 550. The end of image
// marker goes with the rest.
Bytes truncated(Bytes b, double keep) {
  b.resize(static_cast<std::size_t>(b.size() * keep));
  return b;
}

// Fifty bytes of garbage (no 0xFF: no marker made up) at that share of the file.
Bytes with_garbage(Bytes b, double at) {
  const std::size_t p = static_cast<std::size_t>(b.size() * at);
  // Stops before the last two bytes, so the end of image marker stays. The values run from 0 to
  // 254: 11, 48, 85 and so on, wrapping at 255. The file must be at least two bytes long, as the
  // bound is unsigned.
  for (std::size_t i = 0; i < 50 && p + i < b.size() - 2; ++i)
    b[p + i] = static_cast<std::uint8_t>((i * 37 + 11) % 255);
  return b;
}

// A comment after the image data, before the end of image.
Bytes with_trailing_comment(Bytes b) {
  // The length 7 counts its own two bytes and the five characters of the text, but not the marker
  // code. It must be changed along with the text.
  const Bytes com = {0xFF, 0xFE, 0x00, 0x07, 't', 'a', 'i', 'l', '!'};
  b.insert(b.end() - 2, com.begin(), com.end());
  return b;
}

Marker exif(int w, int h, int orientation = 1, bool big_endian = false) {
  Bytes b = make_exif(big_endian, w, h);
  // The orientation is set in the TIFF data, which begins after the 6-byte Exif prefix. The offset
  // and the length must both leave the prefix out.
  set_exif_orientation(b.data() + 6, b.size() - 6, orientation);
  return {0xE1, b};
}
Marker comment(const std::string& text) { return {0xFE, Bytes(text.begin(), text.end())}; }

// An ICC profile in one APP2 chunk.
Marker icc(const std::string& profile) {
  // The signature with its zero byte, then chunk number 1 of 1. The text that follows stands for a
  // profile and only has to be equal or different between photos.
  Bytes b = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  b.insert(b.end(), profile.begin(), profile.end());
  return {0xE2, b};
}

// Builds a list of frames and joins it twice, once frame by frame as the reference and once in one
// pass. The members are public because the builders of the case table are plain functions outside
// the class.
class OnePassJoin : public ::testing::Test {
 public:
  TempDir dir;
  AppOptions options;
  FrameList list;
  ProjectLayout layout;
  // Handed to both joins in expect_same(), so a limit or switch set by a test holds for the
  // reference as well.
  TransformControl control;

  // Leaves a 3 x 2 grid with a comment. A case with more than six frames therefore has frames
  // outside the grid, unless it changes the layout.
  void SetUp() override {
    std::filesystem::create_directory(dir.file("drop"));
    build_drop_image_paths(options, dir.path());
    layout.columns = 3;
    layout.rows = 2;
    layout.comment = "grid";
  }

  std::string photo(const std::string& name, JpegSpec spec) { return file(name, make_jpeg(spec)); }
  std::string file(const std::string& name, const Bytes& bytes) {
    write_file(dir.file(name), bytes);
    return dir.file(name);
  }
  // Different qualities give different quantization tables, which is what makes the join align
  // tables and rescale coefficients. The seed changes the picture and leaves the tables alone.
  JpegSpec spec(int w, int h, int quality = 75, unsigned seed = 1) {
    JpegSpec s = sized(w, h);
    s.quality = quality;
    s.seed = seed;
    return s;
  }
  // The crop is given in the coordinates of the file as stored, before the turn named by upright.
  // One block size serves both directions, so a case that needs 16 x 8 blocks changes the list
  // entry afterwards.
  void add(const std::string& path, CropRect crop, int logo = 0, int legend = 0, int block = 16,
           Rotation upright = Rotation::None) {
    Frame f;
    f.upright = upright;
    f.source_path = path;
    f.title = std::filesystem::path(path).filename();
    f.crop = crop;
    f.block_width = f.block_height = block;
    f.drop_logo = logo;
    f.drop_legend = legend;
    EXPECT_TRUE(add_frame(list, f));
  }
  // Logo and legends for 16 x 16 blocks, in tables of their own.
  void drops(int quality = 40, int components = 3) {
    // The legends get another quality than the logo: drops(40) gives 40 for the logo and 100 - 20
    // = 80 for the legends. One frame can so meet three sets of tables. There is no legend 3 or 4,
    // and there are no files for 8 x 8 blocks, which several cases count on.
    JpegSpec logo = sized(32, 16, components);
    logo.quality = quality;
    photo("drop/logo_2x2.jpg", logo);
    JpegSpec legend = sized(48, 32, components, 2, 2, 7);
    legend.quality = 100 - quality / 2;
    photo("drop/legend1_2x2.jpg", legend);
    legend.width = 16;
    photo("drop/legend2_2x2.jpg", legend);
  }

  // The reference runs first into a file of its own. Written or not, messages, failures and notes
  // must agree even when neither join writes. The bytes are compared only when both did, and the
  // rest narrows down where they part.
  void expect_same() {
    const std::string ref = dir.file("reference.jpg"), out = dir.file("one-pass.jpg");
    const JoinReport a = join_frame_by_frame(list, layout, render_options(options), ref, control);
    const JoinReport b = join_project(list, layout, render_options(options), out, {}, control);
    EXPECT_EQ(a.written, b.written);
    EXPECT_EQ(said(a), said(b));
    EXPECT_EQ(describe_failures(a), describe_failures(b));
    EXPECT_EQ(describe_notes(a), describe_notes(b));
    if (a.written && b.written && read_file(ref) != read_file(out)) {
      // Where, for whoever mends it.
      ADD_FAILURE() << "the grids differ";
      const std::vector<Marker> ma = list_markers(read_file(ref)), mb = list_markers(read_file(out));
      // Walks to the end of the longer list, so a marker too many is found too. After a different
      // code the pairs no longer belong together, and the loop stops.
      for (std::size_t k = 0; k < std::max(ma.size(), mb.size()); ++k) {
        if (k >= ma.size() || k >= mb.size() || ma[k].code != mb[k].code) {
          ADD_FAILURE() << "marker " << k << " differs";
          break;
        }
        // The form with both ends stops at the shorter of the two, so a marker that merely goes on
        // longer counts as a difference.
        const auto at = std::mismatch(ma[k].data.begin(), ma[k].data.end(), mb[k].data.begin(), mb[k].data.end());
        if (at.first != ma[k].data.end() || at.second != mb[k].data.end())
          ADD_FAILURE() << "marker " << k << " differs at byte " << (at.first - ma[k].data.begin());
        if (at.first != ma[k].data.end()) ADD_FAILURE() << int(*at.first) << " vs " << int(*at.second);
      }
      const Coefficients x = read_coefficients(ref), y = read_coefficients(out);
      for (std::size_t c = 0; c < x.comps.size(); ++c) {
        // Tables are compared apart from blocks: equal pictures can come from different tables
        // with rescaled values, and the two errors have different causes.
        if (std::memcmp(x.comps[c].quant, y.comps[c].quant, sizeof x.comps[c].quant))
          ADD_FAILURE() << "tables of component " << c << " differ";
        for (unsigned r = 0; r < x.comps[c].height_in_blocks; ++r)
          for (unsigned col = 0; col < x.comps[c].width_in_blocks; ++col)
            if (std::memcmp(x.comps[c].block(r, col), y.comps[c].block(r, col), 128)) {
              ADD_FAILURE() << "component " << c << " block " << r << "," << col
                            << " differs: " << x.comps[c].block(r, col)[0] << " vs " << y.comps[c].block(r, col)[0];
              // Ends the outer loop as well, so a component reports its first differing block and
              // not thousands.
              r = x.comps[c].height_in_blocks;
              break;
            }
      }
    }
  }
};

// A name and a function that fills the fixture. It is a plain function pointer, so the lambdas of
// the table cannot capture anything and must take all they need from their argument.
struct Case {
  const char* name;
  void (*build)(OnePassJoin&);
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits. A
// case only sets up options, photos and frames; the joining and comparing happen in expect_same().
const Case kCases[] = {
    {"FramesOfOnePhotoInOneTable",
     [](OnePassJoin& t) {
       const std::string a = t.photo("a.jpg", t.spec(160, 96));
       // One source is read for five frames whose crops overlap: x goes from 0 to 64 and y runs 0,
       // 16, 32, 0, 16.
       for (int i = 0; i < 5; ++i) t.add(a, {48, 32, 16 * i, 16 * (i % 3)});
     }},
    {"SourcesInTablesOfTheirOwn",
     [](OnePassJoin& t) {
       const int quality[] = {50, 90, 75, 97, 60, 85};
       for (int i = 0; i < 6; ++i) {
         // Six qualities give six sets of tables, and the fourth source also has a Cr table of its
         // own, so the two chroma components cannot be treated as sharing one. Odd frames are 40
         // wide in cells made for 48.
         JpegSpec s = t.spec(96, 80, quality[i], i + 1);
         s.own_cr_table = i == 3;
         t.add(t.photo("p" + std::to_string(i) + ".jpg", s), {48 - 8 * (i % 2), 32, 16, 16});
       }
     }},
    {"LogosAndLegendsInOtherTables",
     [](OnePassJoin& t) {
       // At 30 the logo is coarser than either photo, and the legends at 85 match photo a's
       // quality but not photo b's. Frames with a logo, a legend, both and different legends
       // follow.
       t.drops(30);
       const std::string a = t.photo("a.jpg", t.spec(128, 96, 85)), b = t.photo("b.jpg", t.spec(128, 96, 60, 3));
       t.add(a, {64, 48, 16, 16}, 1, 1);
       t.add(b, {64, 48, 0, 0}, 0, 2);
       t.add(a, {64, 48, 32, 32}, 1, 0);
       t.add(b, {64, 48, 48, 16}, 1, 2);
     }},
    {"OptimizedCoding",
     [](OnePassJoin& t) {
       // Optimized coding derives its Huffman tables from the finished coefficients, so one wrong
       // value anywhere can change bytes from the header on.
       t.options.coding_method = CODING_OPTIMIZED;
       t.drops(50);
       for (int i = 0; i < 4; ++i)
         t.add(t.photo("p" + std::to_string(i) + ".jpg", t.spec(96, 64, 60 + 10 * i, i)), {48, 48, 16, 0}, i % 2);
     }},
    {"ArithmeticCoding",
     [](OnePassJoin& t) {
       t.options.coding_method = CODING_ARITHMETIC;
       t.drops(50);
       // The same four photos as with optimized coding, now with legend 1 in each frame in place
       // of a logo in every second one.
       for (int i = 0; i < 4; ++i)
         t.add(t.photo("p" + std::to_string(i) + ".jpg", t.spec(96, 64, 60 + 10 * i, i)), {48, 48, 16, 0}, 0, 1);
     }},
    {"ExifFirstCopiedWithTheFirstFramesSizes",
     [](OnePassJoin& t) {
       JpegSpec s = t.spec(96, 64);
       // Without a JFIF header the Exif marker comes first. The APP2 marker below starts with ICC
       // but lacks the full signature, so it is not a colour profile.
       s.jfif = false;
       s.markers = {exif(96, 64), comment("first"), {0xE2, {'I', 'C', 'C', 0, 1, 2}}};
       t.add(t.photo("a.jpg", s), {48, 32, 16, 16});
       JpegSpec o = t.spec(96, 64, 80, 2);
       // The second photo's Exif sizes, 11 x 12, fit no picture here. Markers taken from the wrong
       // frame would show at once.
       o.markers = {exif(11, 12), comment("other")};
       t.add(t.photo("b.jpg", o), {48, 32, 0, 0});
     }},
    // A grid shows its frames as placed: tagged upright whatever the first
    // frame's photo says.
    {"FirstFrameOfAPhotoStoredTurned",
     [](OnePassJoin& t) {
       JpegSpec s = t.spec(96, 64);
       s.jfif = false;
       // Orientation 6 asks for a quarter turn, but the frame is added without one, so the grid
       // shows it as stored.
       s.markers = {exif(96, 64, 6)};
       t.add(t.photo("a.jpg", s), {48, 32, 16, 16});
       t.add(t.photo("b.jpg", t.spec(96, 64, 80, 2)), {48, 32, 0, 0});
     }},
    // The grid carries the first frame's colour profile: frames of another,
    // or of none, are named.
    {"FramesOfOtherColourProfiles",
     [](OnePassJoin& t) {
       for (const auto& [name, profile] : {std::pair{"a.jpg", "sRGB"}, std::pair{"b.jpg", "Adobe RGB"},
                                           std::pair{"c.jpg", ""}, std::pair{"d.jpg", "sRGB"}}) {
         JpegSpec s = t.spec(96, 64, 70, static_cast<unsigned>(name[0]));
         // The empty text means no marker at all, not an empty profile, so frame c is the one
         // without a profile. The first letter of the name serves as the seed.
         if (*profile) s.markers = {icc(profile)};
         t.add(t.photo(name, s), {48, 32, 0, 0});
       }
     }},
    {"JfifThenExifWithComments",
     [](OnePassJoin& t) {
       // With comments copied and nothing else, the two comments and the Exif data of the same
       // photo are told apart.
       t.options.copy_option = COPY_COMMENTS;
       JpegSpec s = t.spec(96, 64);
       s.markers = {exif(96, 64), comment("one"), comment("two")};
       t.add(t.photo("a.jpg", s), {48, 32, 0, 0});
       t.add(t.photo("b.jpg", t.spec(96, 64, 70, 2)), {48, 32, 16, 0});
     }},
    {"JfifThenExifCopiedWhole",
     [](OnePassJoin& t) {
       JpegSpec s = t.spec(96, 64);
       s.markers = {exif(96, 64), comment("one")};
       // The first frame is its whole photo, so its cut has nothing to trim. It also makes the
       // cell 96 x 64, which leaves the second frame in a corner of its own.
       t.add(t.photo("a.jpg", s), {96, 64, 0, 0});
       t.add(t.photo("b.jpg", t.spec(96, 64, 70, 2)), {48, 32, 16, 0});
     }},
    {"NothingCopied",
     [](OnePassJoin& t) {
       // The photo still has Exif data and a comment, so a marker that slips through would make
       // the files differ.
       t.options.copy_option = COPY_NONE;
       JpegSpec s = t.spec(96, 64);
       s.markers = {exif(96, 64), comment("one")};
       t.add(t.photo("a.jpg", s), {48, 32, 0, 0});
       t.add(t.photo("b.jpg", t.spec(96, 64, 70, 2)), {48, 32, 16, 0});
     }},
    {"FramesNotPlaced",
     [](OnePassJoin& t) {
       // Seven frames for six cells. Only some can be placed, and the report must list the
       // failures in the same words and order as the reference.
       t.drops();
       const std::string a = t.photo("a.jpg", t.spec(96, 64));
       JpegSpec full = t.spec(96, 64, 75, 2);
       // One luma block per group, without chroma subsampling, where the grid has the first
       // frame's sampling.
       full.h0 = full.v0 = 1;
       t.add(a, {48, 32, 0, 0});
       t.add(t.photo("full.jpg", full), {48, 32, 0, 0});  // sampling differs from the grid's
       t.add(t.dir.file("gone.jpg"), {48, 32, 0, 0});     // no such file
       t.add(a, {48, 32, 16, 16}, 1, 3, 8);               // no logo or legend for 8 x 8 blocks
       t.add(a, {48, 32, 32, 0}, 0, 3);                   // no legend 3
       t.add(a, {48, 32, 16, 0});
       t.add(a, {48, 32, 0, 16});  // outside the grid
     }},
    {"GreyFramesInAColourGrid",
     [](OnePassJoin& t) {
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
       // Grey photos have one component and the grid three. Two are used, one with the default
       // factors and one that declares 2 x 2, since a single component may declare either.
       t.add(t.photo("g.jpg", sized(96, 64, 1)), {48, 32, 16, 16});
       JpegSpec g22 = sized(96, 64, 1, 2, 2, 4);
       t.add(t.photo("g22.jpg", g22), {48, 32, 0, 0});
     }},
    {"ColourFramesInAGreyGrid",
     [](OnePassJoin& t) {
       // Logo and legends with one component, to suit a grey grid. They are written for 16 x 16
       // blocks, while the first frame asks for 8 x 8.
       t.drops(60, 1);
       t.add(t.photo("g.jpg", sized(96, 64, 1)), {48, 32, 0, 0}, 1, 1, 8);
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 16, 16});
       t.add(t.photo("h.jpg", sized(96, 64, 1, 1, 1, 3)), {40, 24, 8, 8}, 0, 0, 8);
     }},
    {"CmykFrameInAColourGrid",
     [](OnePassJoin& t) {
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
       // Four components cannot go into a grid of three. The frame stands in the middle so that an
       // ordinary one follows it.
       t.add(t.photo("k.jpg", sized(96, 64, 4, 2, 2)), {48, 32, 0, 0});
       t.add(t.photo("b.jpg", t.spec(96, 64, 50, 2)), {48, 32, 0, 0});
     }},
    {"CmykGrid",
     [](OnePassJoin& t) {
       // Here the first frame makes the grid itself a four-component one. The second photo has
       // finer tables, so the alignment has to cover all four.
       JpegSpec k = sized(96, 64, 4, 1, 1);
       k.markers = {exif(96, 64)};
       t.add(t.photo("k.jpg", k), {48, 32, 0, 0}, 0, 0, 8);
       JpegSpec k2 = sized(96, 64, 4, 1, 1, 5);
       k2.quality = 90;
       t.add(t.photo("k2.jpg", k2), {48, 32, 8, 8}, 0, 0, 8);
     }},
    {"PartialEdgesAndOddSpacing",
     [](OnePassJoin& t) {
       t.layout.h_spacing = 5;
       t.layout.v_spacing = 3;
       const std::string a = t.photo("a.jpg", t.spec(100, 70)), b = t.photo("b.jpg", t.spec(90, 58, 88, 2));
       // 64 + 36 = 100 and 48 + 22 = 70, so the crop ends at both edges of the photo, inside a
       // block. The other crops from 48,32 and 64,48 do the same for the 90 x 58 photo.
       t.add(a, {36, 22, 64, 48});  // to the edges
       t.add(b, {42, 26, 48, 32});
       t.add(a, {100, 70, 0, 0});
       t.add(b, {26, 10, 64, 48});
       t.add(a, {20, 70, 80, 0});
     }},
    {"NoSpacing",
     [](OnePassJoin& t) {
       // Without spacing a frame's partial last block borders directly on the next cell. Four
       // frames fill the 2 x 2 grid.
       t.layout.h_spacing = t.layout.v_spacing = 0;
       t.layout.columns = 2;
       const std::string a = t.photo("a.jpg", t.spec(100, 70)), b = t.photo("b.jpg", t.spec(90, 58, 60, 2));
       t.add(a, {36, 22, 64, 48});
       t.add(b, {42, 26, 48, 32});
       t.add(b, {32, 32, 0, 0});
       t.add(a, {48, 16, 16, 16});
     }},
    {"SourcesOfEveryKind",
     [](OnePassJoin& t) {
       // Progressive, arithmetic, restart markers at each row, and nine scans: sources that can be
       // read row by row stand beside ones that must be held whole.
       JpegSpec p = t.spec(96, 64, 80, 2), a = t.spec(96, 64, 70, 3), r = t.spec(96, 64, 65, 4), s = t.spec(96, 64);
       p.progressive = true;
       a.arithmetic = true;
       r.restart_rows = 1;
       s.scans = 9;
       t.add(t.photo("r.jpg", r), {48, 32, 16, 16});
       t.add(t.photo("p.jpg", p), {48, 32, 16, 16});
       t.add(t.photo("a.jpg", a), {48, 32, 32, 16});
       t.add(t.photo("s.jpg", s), {48, 32, 0, 0});
     }},
    {"DamageBelowOneFrameAndInAnother",
     [](OnePassJoin& t) {
       // Just over half of the data is kept. A frame at the top lies above the cut, one at rows
       // 112 to 143 lies in it, and the last takes the whole picture and so meets both.
       const std::string cut = t.file("cut.jpg", truncated(make_jpeg(t.spec(160, 160, 90)), 0.55));
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
       t.add(cut, {48, 32, 16, 0});    // above the damage
       t.add(cut, {48, 32, 16, 112});  // in it
       t.add(cut, {160, 160, 0, 0});
     }},
    {"DamagedSourceOfSeveralScans",  // its frames fail, their cells left as the others' gaps
     [](OnePassJoin& t) {
       JpegSpec p = t.spec(160, 160, 90);
       p.progressive = true;
       // The undamaged file is the same photo, so the frames that succeed and those that fail
       // differ in nothing but the damage. They alternate, so good frames stand before and after
       // failed ones.
       const std::string cut = t.file("cut.jpg", truncated(make_jpeg(p), 0.7)), whole = t.photo("p.jpg", p);
       t.add(whole, {48, 32, 16, 16});
       t.add(cut, {48, 32, 16, 0});
       t.add(whole, {64, 48, 0, 64});
       t.add(cut, {64, 48, 0, 96});
     }},
    {"GreyAndHalfWideSourcesOfSeveralScans",  // their arrays' bands, as their samplings count rows
     [](OnePassJoin& t) {
       JpegSpec g22 = sized(96, 80, 1, 2, 2, 4), g11 = sized(88, 72, 1, 1, 1, 5);
       // With several scans the coefficients are kept in arrays. A grey source that declares 2 x 2
       // counts its block rows differently from one that declares 1 x 1.
       g22.progressive = g11.progressive = true;
       t.add(t.photo("g22.jpg", g22), {40, 24, 8, 8}, 0, 0, 8);
       t.add(t.photo("g11.jpg", g11), {40, 32, 16, 40}, 0, 0, 8);
       t.add(t.photo("g22.jpg", g22), {48, 40, 48, 40}, 0, 0, 8);
     }},
    {"HalfWideColourSourcesOfSeveralScans",
     [](OnePassJoin& t) {
       // Sampling 2 x 1 makes block groups 16 wide but only 8 high. Crops at y = 8 and 40 are
       // therefore aligned here, though they would not be with 2 x 2.
       JpegSpec a = sized(112, 72, 3, 2, 1, 6), b = sized(96, 88, 3, 2, 1, 7);
       a.progressive = b.progressive = true;
       t.add(t.photo("a.jpg", a), {48, 32, 16, 8});
       t.add(t.photo("b.jpg", b), {64, 48, 32, 40});
       // Writes photo a once more with the same bytes and returns the same path, so this is a
       // second frame of one source.
       t.add(t.photo("a.jpg", a), {64, 40, 48, 32});
     }},
    {"FramesAboveDamageAfterARestartMarker",  // the markers looked through once, for both frames
     [](OnePassJoin& t) {
       JpegSpec s = t.spec(160, 320, 90);
       s.restart_rows = 2;
       // Garbage at 80 percent of the file leaves the upper rows whole and the marker at the end
       // in place. With a restart marker every two rows the decoder can find its way again after
       // the damage.
       const std::string cut = t.file("cut.jpg", with_garbage(make_jpeg(s), 0.8));
       t.add(cut, {48, 32, 16, 0});
       t.add(cut, {64, 48, 0, 64});
       t.add(cut, {64, 48, 0, 272});  // in it
     }},
    {"DamagedFirstFrame",
     [](OnePassJoin& t) {
       const std::string cut = t.file("cut.jpg", truncated(make_jpeg(t.spec(160, 160, 90)), 0.55));
       // The first frame's source decides the grid's tables and sampling, and here its crop lies
       // in the damaged rows.
       t.add(cut, {48, 32, 16, 112});
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
     }},
    {"CommentAfterTheImageData",
     [](OnePassJoin& t) {
       // The second frame ends at row 80 of 96, so the comment stands after data that no frame
       // needs. It has to be found all the same.
       const std::string tail = t.file("tail.jpg", with_trailing_comment(make_jpeg(t.spec(96, 96))));
       t.add(tail, {48, 32, 0, 0});
       t.add(tail, {48, 32, 16, 48});
     }},
    {"CoefficientsHuffmanCannotCarry",
     [](OnePassJoin& t) {
       // Baseline Huffman coding holds AC values up to 1023. The 1500 is past that as it stands.
       // The 1000 under a table of 64 is within it, but becomes 64000 once the table is aligned at
       // 1.
       const Bytes base = make_jpeg(t.spec(64, 48));
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
       t.add(t.file("big.jpg", with_one_coefficient(base, 1, 5, 1500, true)), {48, 32, 0, 0});
       t.add(t.file("quant64.jpg", with_one_coefficient(base, 64, 5, 1000, false)), {48, 32, 0, 0});
       t.add(t.file("quant8.jpg", with_one_coefficient(base, 8, 5, 100, false)), {48, 32, 0, 0});
       t.add(t.file("quant1.jpg", with_one_coefficient(base, 1, 0, 700, false)), {48, 32, 0, 0});
     }},
    {"ALogoRefusedAfterRescalingLeavesTheFrame",  // undone in reverse: the rescale, then what it covered
     [](OnePassJoin& t) {
       // The logo's 1500 is past what Huffman coding can carry, and the frame's quality of 60
       // makes the tables differ, so there is a rescale to undo. A second frame follows to show
       // that the grid is still usable.
       t.file("drop/logo_2x2.jpg", with_one_coefficient(make_jpeg(sized(32, 16)), 1, 5, 1500, true));
       t.add(t.photo("a.jpg", t.spec(96, 64, 60)), {64, 48, 0, 0}, 1);
       t.add(t.photo("b.jpg", t.spec(96, 64)), {64, 48, 16, 0});
     }},
    // Tables of 2 and of 3 align at 1: the frame's values double, and its
    // luma rows alternate d and -d. At 600 the logo is refused.
    {"ALogoWhoseRescaleTakesDcDifferencesPastHuffman",
     [](OnePassJoin& t) {
       t.file("drop/logo_2x2.jpg", with_coefficients(make_jpeg(sized(32, 16)), 3, 0, {0}, false));
       // A DC difference may be at most 2047. For 400 the doubled values are 800 and -800, 1600
       // apart, which fits. For 600 they are 1200 and -1200, 2400 apart, which does not.
       for (int d : {400, 600}) {
         std::vector<int> dc;
         // A picture of 64 x 32 has 8 x 4 luma blocks, so each round adds one row of eight equal
         // values.
         for (int row = 0; row < 4; ++row) dc.insert(dc.end(), 8, row % 2 ? -d : d);
         t.add(t.file("dc" + std::to_string(d) + ".jpg", with_coefficients(make_jpeg(sized(64, 32)), 2, 0, dc, false)),
               {64, 32, 0, 0}, 1);
       }
     }},
    {"TablesAlignedPastWhatHuffmanCarries",
     [](OnePassJoin& t) {
       const Bytes base = make_jpeg(t.spec(64, 48));
       // 300 under a table of 8 fits by itself. Against the next photo's table of 1 it becomes
       // 2400, past the limit of 1023.
       t.add(t.file("quant8.jpg", with_one_coefficient(base, 8, 5, 300, false)), {48, 32, 0, 0});
       t.add(t.file("quant1.jpg", with_one_coefficient(base, 1, 3, 20, false)), {48, 32, 0, 0});
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
     }},
    {"ArithmeticCarriesWhatHuffmanCannot",
     [](OnePassJoin& t) {
       // The values of the Huffman cases under arithmetic coding, which has no limit of 1023. The
       // 2400 fits a 16-bit coefficient, and the last one, 1000 * 64 = 64000, does not.
       t.options.coding_method = CODING_ARITHMETIC;
       const Bytes base = make_jpeg(t.spec(64, 48));
       t.add(t.file("quant8.jpg", with_one_coefficient(base, 8, 5, 300, false)), {48, 32, 0, 0});
       t.add(t.file("quant1.jpg", with_one_coefficient(base, 1, 3, 20, false)), {48, 32, 0, 0});
       t.add(t.file("big.jpg", with_one_coefficient(base, 1, 5, 1500, true)), {48, 32, 0, 0});
       t.add(t.file("quant64.jpg", with_one_coefficient(base, 64, 5, 1000, false)), {48, 32, 0, 0});
     }},
    {"AlignedTablesOverflow",
     [](OnePassJoin& t) {
       t.options.coding_method = CODING_ARITHMETIC;
       const Bytes base = make_jpeg(t.spec(64, 48));
       // Aligned at 1, this becomes 64000, while a 16-bit coefficient ends at 32767. The overflow
       // arises when the second frame comes in, and a third still follows.
       t.add(t.file("quant64.jpg", with_one_coefficient(base, 64, 5, 1000, false)), {48, 32, 0, 0});
       t.add(t.file("quant1.jpg", with_one_coefficient(base, 1, 3, 20, false)), {48, 32, 0, 0});
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
     }},
    {"FramesLargerThanTheirSources",
     [](OnePassJoin& t) {
       // Photo a is 40 x 30. A 64 x 48 frame from 16,16 finds just 24 x 14 pixels of it, and a 56
       // x 40 frame from the corner also goes past both edges.
       const std::string a = t.photo("a.jpg", t.spec(40, 30)), b = t.photo("b.jpg", t.spec(96, 64, 90, 2));
       t.add(b, {48, 32, 16, 16});
       t.add(a, {64, 48, 16, 16});
       t.add(a, {56, 40, 0, 0});
     }},
    // Frames off the block grid, as a frame kept from another photo can be:
    // each is aligned as the file crop aligns it, on both axes.
    {"UnalignedFirstFrameTallerThanTheGrid",
     [](OnePassJoin& t) {
       t.layout.columns = 3;
       t.layout.rows = 1;
       // The offset 8 is half a block group. Moved back to 0 with its far edge kept, the frame is
       // 248 high, while the grid of one row is made for 240.
       t.add(t.photo("a.jpg", t.spec(640, 480)), {320, 240, 8, 8});
     }},
    {"UnalignedFramesWiderThanTheGrid",
     [](OnePassJoin& t) {
       t.layout.columns = 1;
       t.layout.rows = 2;
       const std::string a = t.photo("a.jpg", t.spec(240, 200));
       // Offsets 7, 3 and 21 are on no block boundary. Aligned to groups of 16, 21 goes back to 16
       // and the others to 0, and the frames grow by what was moved.
       t.add(a, {100, 100, 7, 7});
       t.add(a, {100, 100, 3, 21});
     }},
    {"UnalignedFramesInEveryCell",
     [](OnePassJoin& t) {
       t.drops();
       const std::string a = t.photo("a.jpg", t.spec(300, 220, 80, 3));
       t.add(a, {92, 52, 8, 8}, 1, 1);
       t.add(a, {90, 60, 13, 5});
       // 250 and 170 are each 10 past a multiple of 16, and 250 + 64 = 314 is beyond the photo's
       // 300, so this frame is both unaligned and partly empty.
       t.add(a, {64, 48, 250, 170}, 0, 2);
       t.add(a, {70, 40, 1, 1});
     }},
    {"OneFrame",
     [](OnePassJoin& t) {
       // One frame in one cell is cut and nothing is dropped onto it. The Exif sizes of 1 x 1
       // match nothing here, so sizes left as read and sizes written anew cannot be confused.
       t.layout.columns = t.layout.rows = 1;
       JpegSpec s = t.spec(96, 64);
       s.jfif = false;
       s.markers = {exif(1, 1)};
       t.add(t.photo("a.jpg", s), {96, 64, 0, 0});
     }},
    {"TheFirstFrameFails",
     [](OnePassJoin& t) {
       t.drops();
       // The frame that would found the grid is missing. The two procedures must agree on what
       // stands in for it, and the later frames bring a logo, a legend and a missing legend 3.
       t.add(t.dir.file("gone.jpg"), {48, 32, 0, 0});
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0}, 1, 1);
       t.add(t.photo("b.jpg", t.spec(96, 64, 50)), {48, 32, 0, 0}, 0, 3);
     }},
    {"TheLastFrameFails",
     [](OnePassJoin& t) {
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
       t.add(t.photo("b.jpg", t.spec(96, 64, 50)), {48, 32, 0, 0});
       // Three bytes: a start of image and the first byte of another marker. The file opens but
       // has no header, and as the last frame it is the one after which the grid is finished.
       t.add(t.file("bad.jpg", {0xFF, 0xD8, 0xFF}), {48, 32, 0, 0});
     }},
    {"SamplingOfEveryKind",
     [](OnePassJoin& t) {
       t.layout.columns = 4;
       // Pairs of luma factors, across and down. The first two agree; the others differ from the
       // grid's 2 x 1 and have to be judged against it.
       const int shapes[][2] = {{2, 1}, {2, 1}, {1, 2}, {1, 1}, {2, 2}, {4, 1}};
       for (int i = 0; i < 6; ++i) {
         JpegSpec s = t.spec(96, 64, 70 + 4 * i, i);
         s.h0 = shapes[i][0];
         s.v0 = shapes[i][1];
         t.add(t.photo("s" + std::to_string(i) + ".jpg", s), {48, 32, 16, 16});
       }
     }},
    {"GreyAndColourLogos",
     [](OnePassJoin& t) {
       JpegSpec grey = sized(32, 16, 1, 1, 1);
       // A one-component logo is stored for both block sizes, and the legends have three and four
       // components. Frames of 4:4:4, 4:2:0 and grey then meet them in turn.
       t.photo("drop/logo_2x2.jpg", grey);  // cannot go into 4:2:0 frames
       t.photo("drop/logo_1x1.jpg", grey);  // goes into 4:4:4 frames
       t.photo("drop/legend1_1x1.jpg", sized(24, 16, 3, 1, 1, 5));
       t.photo("drop/legend2_1x1.jpg", sized(24, 16, 4, 1, 1, 5));  // CMYK
       JpegSpec full = t.spec(96, 64, 80, 2);
       full.h0 = full.v0 = 1;
       const std::string a = t.photo("a.jpg", t.spec(96, 64)), f = t.photo("f.jpg", full),
                         g = t.photo("g.jpg", sized(96, 64, 1, 1, 1, 3));
       t.add(f, {48, 32, 8, 8}, 1, 1, 8);
       t.add(a, {48, 32, 16, 16}, 1, 0);
       t.add(f, {48, 32, 0, 0}, 1, 2, 8);
       t.add(g, {48, 32, 0, 0}, 1, 1, 8);
     }},
    {"DropsThatDoNotFitOrAreDamaged",
     [](OnePassJoin& t) {
       // The logo is 48 wide and the first frame 32, so it cannot fit there. Legend 1 has lost the
       // last tenth of its data. Legend 2 is progressive, and its 40 x 24 pixels end inside a
       // block group.
       t.photo("drop/logo_2x2.jpg", sized(48, 16));
       t.file("drop/legend1_2x2.jpg", truncated(make_jpeg(sized(32, 32, 3, 2, 2, 9)), 0.9));
       JpegSpec prog = sized(40, 24, 3, 2, 2, 4);
       prog.progressive = true;
       prog.quality = 35;
       t.photo("drop/legend2_2x2.jpg", prog);
       const std::string a = t.photo("a.jpg", t.spec(100, 70));
       t.add(a, {32, 32, 0, 0}, 1, 1);    // the logo is larger than the frame
       t.add(a, {58, 38, 42, 32}, 1, 2);  // to the photo's edges
       t.add(a, {64, 48, 16, 16}, 0, 1);
       t.add(a, {50, 30, 16, 16}, 1, 2);
     }},
    {"CmykWithExifFirst",
     [](OnePassJoin& t) {
       JpegSpec k = sized(96, 64, 4, 1, 1);
       // Four components without an Adobe marker, while the second photo keeps its default. The
       // Exif data is then the marker that must be handled first.
       k.adobe = false;
       k.markers = {exif(96, 64), comment("k")};
       t.add(t.photo("k.jpg", k), {48, 32, 0, 0}, 0, 0, 8);
       t.add(t.photo("k2.jpg", sized(96, 64, 4, 1, 1, 5)), {48, 32, 8, 8}, 0, 0, 8);
     }},
    {"SamplingTooLargeForOneScan",
     [](OnePassJoin& t) {
       JpegSpec big = t.spec(128, 128);
       // Luma factors of 4 x 4 alone make 16 blocks in a group, and an interleaved scan may hold
       // ten at most. Such a file must keep its components in separate scans.
       big.h0 = big.v0 = 4;
       big.separate_scans = true;
       JpegSpec apart = t.spec(96, 64, 70, 3);
       apart.separate_scans = true;
       t.add(t.photo("apart.jpg", apart), {48, 32, 16, 16});
       t.add(t.photo("big.jpg", big), {64, 64, 0, 0});
       t.add(t.photo("a.jpg", t.spec(96, 64)), {48, 32, 0, 0});
     }},
    {"RealFiles",
     [](OnePassJoin& t) {
       t.drops(45);
       // Four columns and two rows give eight cells for the seven frames.
       t.layout.columns = 4;
       t.add(testdata("testorig.jpg"), {112, 80, 16, 16}, 1, 1);
       t.add(testdata("exif-be-59x100.jpg"), {59, 100, 0, 0});
       t.add(testdata("testimgari.jpg"), {227, 149, 0, 0}, 0, 2);
       t.add(testdata("monkey12.jpg"), {64, 64, 0, 0});
       t.add(testdata("testimgint.jpg"), {96, 64, 128, 80}, 1, 0);
       t.add(testdata("exif-le-100x68.jpg"), {48, 40, 8, 8}, 0, 0, 8);
       t.add(testdata("testorig.jpg"), {227, 149, 0, 0});
     }},
    {"RealFilesWithExifFirst",
     [](OnePassJoin& t) {
       // The same kinds of files in another order: one with Exif data now founds the grid and
       // gives it its markers.
       t.add(testdata("exif-be-59x100.jpg"), {48, 64, 0, 16});
       t.add(testdata("testorig.jpg"), {48, 64, 16, 16});
       t.add(testdata("exif-le-100x68.jpg"), {48, 40, 8, 8}, 0, 0, 8);
     }},
    // Photos stored turned, joined upright: each frame as its file's frame
    // turned (trimmed where a partial block group would move) and joined.
    {"UprightFramesOfEveryOrientation",
     [](OnePassJoin& t) {
       t.drops(35);
       t.layout.columns = 4;
       // Tags 2 to 8 are the seven that ask for a turn or a flip. Odd ones have no JFIF header and
       // those above 5 are big-endian, so the tag is rewritten in both byte orders.
       for (int tag = 2; tag <= 8; ++tag) {
         JpegSpec s = t.spec(120, 88, 60 + 5 * tag, tag);
         s.jfif = tag % 2 == 0;
         s.markers = {exif(120, 88, tag, tag > 5), comment("tag " + std::to_string(tag))};
         const std::string p = t.photo("t" + std::to_string(tag) + ".jpg", s);
         // Partial block groups at the right and bottom: trimmed where they move.
         t.add(p, {72 - 8 * (tag % 3), 40 + 4 * (tag % 2), 16 * (tag % 3), 16}, tag % 2, tag % 3, 16,
               rotation_for_orientation(tag));
       }
     }},
    {"AWholePhotoTurnedUprightKeepsItsThumbnailTurned",
     [](OnePassJoin& t) {
       JpegSpec thumb = sized(40, 24, 3, 2, 2, 9);
       JpegSpec s = t.spec(96, 64);
       s.jfif = false;
       // The thumbnail lies inside the Exif marker. Its 40 x 24 pixels end in a partial block
       // group both ways, so it differs from the photo in what a turn can move.
       s.markers = {{0xE1, with_thumbnail(exif(96, 64, 6).data, make_jpeg(thumb))}};
       t.add(t.photo("a.jpg", s), {96, 64, 0, 0}, 0, 0, 16, Rotation::Rotate90);
       t.add(t.photo("b.jpg", t.spec(96, 64, 70, 2)), {48, 32, 16, 0});
     }},
    {"UprightFramesWithSamplingThatTurns",
     [](OnePassJoin& t) {
       // Logo and legend for 8 x 16 blocks, as a 16 x 8 frame turned has them.
       t.photo("drop/logo_1x2.jpg", sized(16, 32, 3, 1, 2, 5));
       t.photo("drop/legend1_1x2.jpg", sized(24, 16, 3, 1, 2, 6));
       JpegSpec wide = sized(96, 64, 3, 2, 1, 3);
       wide.markers = {exif(96, 64, 8)};
       const std::string a = t.photo("a.jpg", wide);
       t.add(a, {64, 40, 16, 8}, 1, 1, 16, Rotation::Rotate270);  // the grid's sampling turns with it
       t.add(a, {48, 36, 0, 0}, 1, 0, 16, Rotation::Rotate270);
       t.add(a, {48, 32, 0, 0});  // not turned: its sampling is not the grid's
       // add() sets square blocks, so the height is corrected here for the three frames of the
       // wide photo. A frame of 16 x 8 blocks that is turned asks for the 1x2 files. The grey
       // frame comes after this loop and keeps its 8 x 8.
       for (int i = 0; i < 3; ++i) t.list.entries[i].block_height = 8;
       t.add(t.photo("g.jpg", sized(64, 64, 1, 1, 1, 4)), {40, 40, 8, 8}, 0, 0, 8, Rotation::Transverse);
     }},
    {"UprightFramesNothingCopiedOrTooSmallToTurn",
     [](OnePassJoin& t) {
       t.options.copy_option = COPY_NONE;
       JpegSpec s = t.spec(96, 64);
       s.markers = {exif(96, 64, 3)};
       const std::string a = t.photo("a.jpg", s);
       t.add(a, {40, 40, 16, 16}, 0, 0, 16, Rotation::Rotate180);
       // 12 pixels are less than one group of 16, so trimming the partial group takes the whole
       // width. The 40 x 40 frame before it keeps two whole groups.
       t.add(a, {12, 40, 0, 0}, 0, 0, 16, Rotation::Rotate180);  // nothing is left once trimmed
       t.add(a, {48, 32, 0, 16}, 0, 0, 16, Rotation::Transpose);
     }},
    // Framed with 16 x 16 block groups, but its photo has 8 x 8 ones now:
    // turned, it would reach into the next cell, and fails instead.
    {"AFrameTurnedLargerThanPlannedFails",
     [](OnePassJoin& t) {
       t.layout.columns = 3;
       t.layout.rows = 1;
       // Without spacing nothing separates the cells, so a frame larger than planned reaches its
       // neighbour at once.
       t.layout.h_spacing = 0;
       const std::string g = t.photo("g.jpg", sized(120, 90, 1, 1, 1, 5));
       t.add(g, {48, 32, 0, 0}, 0, 0, 8, Rotation::FlipHorizontal);
       // Planned with groups of 16 for a grey photo whose groups are 8. The crop from x = 18 also
       // runs to 171, past the photo's 120.
       t.add(g, {153, 19, 18, 18}, 0, 0, 16, Rotation::FlipHorizontal);
       t.add(t.photo("f.jpg", sized(77, 61, 3, 1, 1, 4)), {19, 19, 18, 18}, 0, 0, 16, Rotation::FlipHorizontal);
     }},
    {"ManyFramesInAWideGrid",
     [](OnePassJoin& t) {
       t.layout.columns = 5;
       t.layout.rows = 4;
       t.drops(20);
       const std::string a = t.photo("a.jpg", t.spec(320, 240, 92)), b = t.photo("b.jpg", t.spec(256, 192, 70, 5));
       // Twenty frames fill the 5 x 4 grid from two photos. Widths are 64, 80 and 96, and y
       // offsets in steps of 8 fall between block groups. Legends 3 and 4 do not exist, so eight
       // frames report a missing legend while being placed.
       for (int i = 0; i < 20; ++i)
         t.add(i % 3 ? a : b, {64 + 16 * (i % 3), 48, 16 * (i % 9), 8 * (i % 7)}, i % 4 == 1, i % 5);
     }},
};

// Joins the fixture with a table parameter, so each case starts with a fresh folder and list.
class OnePassJoinCases : public OnePassJoin, public ::testing::WithParamInterface<Case> {};

TEST_P(OnePassJoinCases, GivesTheFrameByFrameBytesAndReport) {
  GetParam().build(*this);
  expect_same();
}

// Names the tests after their cases in place of a number, so a failure tells which case it was and
// a single one can be run by name.
INSTANTIATE_TEST_SUITE_P(Table, OnePassJoinCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A frame of a photo stored turned, joined upright: the grid shows it as
// the tag asks (each pixel the frame's pixel the turn puts there, up to the
// decoder's rounding), tagged upright, as large as the turned frame.
TEST_F(OnePassJoin, AFrameOfAPhotoStoredTurnedIsJoinedUpright) {
  // One cell without spacing makes the canvas the turned frame itself, so grid pixels can be
  // compared without an offset.
  layout.columns = layout.rows = 1;
  layout.h_spacing = layout.v_spacing = 0;
  for (int tag = 1; tag <= 8; ++tag) {
    SCOPED_TRACE(tag);
    JpegSpec s = spec(128, 96, 90, tag);
    s.markers = {exif(128, 96, tag)};
    const std::string source = photo("turned.jpg", s);
    // Aligned to 16 in position and size, so nothing is trimmed by any of the eight turns and the
    // sizes can be compared exactly.
    const CropRect rect{64, 48, 32, 16};
    ASSERT_TRUE(crop_jpeg_file(source, dir.file("frame.jpg"), rect, "", CODING_STANDARD, COPY_ALL));
    // Starts the list anew. A frame left from the last round would take the only cell and push
    // this one outside the grid.
    list = FrameList();
    add(source, rect, 0, 0, 16, rotation_for_orientation(tag));
    const std::string out = dir.file("grid.jpg");
    const JoinReport r = join_project(list, layout, render_options(options), out);
    ASSERT_TRUE(r.written) << said(r);
    EXPECT_EQ(describe_failures(r) + describe_notes(r), "");
    const Pixels frame = decode_pixels(dir.file("frame.jpg")), grid = decode_pixels(out);
    ASSERT_TRUE(frame.ok && grid.ok);
    // Tags 5 to 8 exchange the sides, so 64 x 48 becomes 48 x 64.
    const Point size = upright_size(64, 48, tag);
    ASSERT_EQ(grid.width, size.x);
    ASSERT_EQ(grid.height, size.y);
    int worst = 0;
    for (int y = 0; y < grid.height; ++y)
      for (int x = 0; x < grid.width; ++x) {
        // Leads from a pixel of the upright grid back to its place in the frame as stored. Going
        // this way visits each grid pixel once, so none can be left unchecked.
        const Point f = to_file(Point{x, y}, 64, 48, tag);
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(grid.data[(std::size_t(y) * grid.width + x) * 3 + c]) -
                                           int(frame.data[(std::size_t(f.y) * frame.width + f.x) * 3 + c])));
      }
    EXPECT_LE(worst, 4);  // a wrong turn is off by more than 100
    const std::vector<Marker> markers = list_markers(read_file(out));
    const auto app1 = std::find_if(markers.begin(), markers.end(), [](const Marker& m) { return m.code == 0xE1; });
    ASSERT_NE(app1, markers.end());
    // The Exif data is still copied, but its orientation must now be 1, or a viewer would turn the
    // picture a second time. The offset skips the Exif prefix.
    EXPECT_EQ(exif_orientation(app1->data.data() + 6, app1->data.size() - 6), 1);
  }
}

// Four photos, a frame of each.
class OnePassJoinOfFour : public OnePassJoin {
 public:
  std::string paths[4];
  void SetUp() override {
    // Must come first: it makes the drop folder and sets the layout that is then narrowed to 2 x
    // 2.
    OnePassJoin::SetUp();
    layout.columns = layout.rows = 2;
    for (int i = 0; i < 4; ++i) {
      paths[i] = photo("p" + std::to_string(i) + ".jpg", spec(512, 384, 60 + 10 * i, i + 1));
      // The crops step down and right, from 0,0 to 192,96, and stay within the 512 x 384 photos.
      add(paths[i], {256, 192, 64 * i, 32 * i});
    }
  }
  // Passes the fixture's control as it stands at the call, so a test can change the memory limit
  // between two joins.
  JoinReport join(const std::string& out) {
    return join_project(list, layout, render_options(options), out, {}, control);
  }
  // The join's frames as a plan of the grid itself, each in its cell.
  GridPlan grid_plan() const {
    // Lets a test call build_grid() directly and read its counts, which the join's report does not
    // give. The pitch is 256 + 16 = 272 across and 192 + 16 = 208 down, so the last cell starts at
    // 272,208. The layout's comment is left out.
    GridPlan plan;
    const JoinGeometry g = join_geometry(list, layout);
    plan.width = g.canvas_w;
    plan.height = g.canvas_h;
    for (int i = 0; i < 4; ++i) {
      GridCell c;
      c.source_path = paths[i];
      c.crop = list.entries[i].crop;
      c.x = (i % 2) * g.cell_w;
      c.y = (i / 2) * g.cell_h;
      plan.cells.push_back(c);
    }
    return plan;
  }
};

TEST_F(OnePassJoinOfFour, AFrameWhoseSourceVanishedIsReportedAndTheRestPlaced) {
  std::filesystem::remove(paths[2]);  // after Add Frame, before the join
  expect_same();
  const JoinReport r = join(dir.file("grid.jpg"));
  ASSERT_TRUE(r.written);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].index, 2);
  EXPECT_NE(said(r.failures[0]).find("cannot read the source"), std::string::npos);
  EXPECT_NE(said(r.failures[0]).find("p2.jpg"), std::string::npos);
}

// Sources of several scans are held whole while their frames are cut: one
// at a time, whatever the memory allows, into the bytes the frame-by-frame
// procedure gives.
TEST_F(OnePassJoinOfFour, SourcesOfSeveralScansAreHeldOneAtATime) {
  for (int i = 0; i < 4; ++i) {
    JpegSpec p = spec(512, 384, 60 + 10 * i, i + 1);
    // Written over the photos already in the list, whose paths and crops stay valid since the
    // sizes do not change.
    p.progressive = i != 3;  // and one of a single scan, read beside them
    write_file(paths[i], make_jpeg(p));
  }
  expect_same();
  const GridOutcome o = build_grid(grid_plan(), dir.file("plan.jpg"), control);
  EXPECT_TRUE(o.made);
  EXPECT_EQ(o.most_whole_at_once, 1);
}

// The smallest memory limit the join runs within holds the grid and one
// source: the sources are then read one at a time, into the same bytes; a
// limit below that refuses the join before anything is written.
TEST_F(OnePassJoinOfFour, AMemoryLimitReadsOneSourceAtATimeOrRefuses) {
  const std::string unlimited = dir.file("unlimited.jpg"), out = dir.file("grid.jpg");
  ASSERT_TRUE(join(unlimited).written);
  // The search keeps one limit that works and one below it that does not. The first is tried here;
  // zero is taken as refused without a try. Halving 64 MiB down to 4096 bytes takes 14 joins.
  std::uint64_t fits = 64 << 20, refused = 0;
  control.memory_limit = fits;
  ASSERT_TRUE(join(out).written);
  while (fits - refused > 4096) {
    control.memory_limit = (fits + refused) / 2;
    const JoinReport r = join(out);
    (r.written ? fits : refused) = control.memory_limit;
  }
  // The last try may have been a refused one, so the working limit is set again. The old output is
  // removed, so that the bytes compared come from this join.
  control.memory_limit = fits;
  std::filesystem::remove(out);
  ASSERT_TRUE(join(out).written);
  EXPECT_TRUE(read_file(out) == read_file(unlimited));

  EXPECT_EQ(build_grid(grid_plan(), dir.file("plan.jpg"), control).most_read_at_once, 1);

  control.memory_limit = refused;
  // The refusal must come before the output is touched, and it is a refusal of the whole join, so
  // no single frame is listed as failed.
  write_file(out, {7, 7});
  const JoinReport r = join(out);
  EXPECT_TRUE(r.refused);
  EXPECT_FALSE(r.written);
  EXPECT_NE(said(r).find("more than the limit"), std::string::npos) << said(r);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_EQ(read_file(out), (Bytes{7, 7}));
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".quiltwin", 0), std::string::npos) << e.path();
}

// A frame whose blocks can meet no other cell's is read straight into its
// cell; one that another cell reaches into is copied in once cut. Either
// way the grid is the chain of crops and drops, as reading every source
// whole gives it, where no frame is read into its cell. (Frames that meet
// come from one source in one table here, whose frames go in in join
// order; those of a join's layout never meet.)
TEST_F(OnePassJoinOfFour, FramesReadStraightIntoTheirCellsOnlyWhereNoOtherReaches) {
  // Compares three ways to the same grid: a chain of file crops and drops, a build that reads
  // sources whole, and one that reads them in bands. All three files must be equal, and a count
  // shows which route the frames took.
  const JoinGeometry g = join_geometry(list, layout);
  struct Layout {
    const char* name;
    // Per cell: the source, and how far right of its place it goes.
    int source[4], shift[4];
    int into_grid;
  };
  // The expected counts are the cells after the first that no other cell reaches. In the second
  // layout cell 3 moves to x = 272 - 272 + 16 = 16, beside cell 2 at 0 in the same row. In the
  // third, cells 1, 2 and 3 all start at 16.
  const Layout layouts[] = {
      {"apart", {0, 1, 2, 3}, {0, 0, 0, 0}, 3},
      // The last two 16 pixels into each other.
      {"two meet", {0, 0, 0, 0}, {0, 0, 0, -g.cell_w + 16}, 1},
      // The first frame reaches into every other cell.
      {"the first covers all", {0, 0, 0, 0}, {0, -g.cell_w + 16, 16, -g.cell_w + 16}, 0},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    GridPlan plan;
    plan.width = g.canvas_w;
    plan.height = g.canvas_h;
    for (int i = 0; i < 4; ++i) {
      GridCell c;
      c.source_path = paths[l.source[i]];
      c.crop = list.entries[i].crop;
      c.x = (i % 2) * g.cell_w + l.shift[i];
      c.y = (i / 2) * g.cell_h;
      plan.cells.push_back(c);
    }
    // The whole 512 x 384 photo as the first cell overlaps the other three, which no shift alone
    // would do.
    if (std::string(l.name) == "the first covers all") plan.cells[0].crop = {512, 384, 0, 0};
    const std::string chain = dir.file("chain.jpg"), frame = dir.file("frame.jpg");
    for (int i = 0; i < 4; ++i) {
      const GridCell& c = plan.cells[i];
      ASSERT_TRUE(crop_jpeg_file(c.source_path, frame, c.crop, "", CODING_STANDARD, COPY_ALL));
      // The first frame is cropped to the canvas size, which extends it and makes the file the
      // others are dropped onto. The drops then go in cell order with the chain as both input and
      // output, so a later frame covers an earlier one.
      ASSERT_TRUE(i == 0
                      ? crop_jpeg_file(frame, chain, {g.canvas_w, g.canvas_h, 0, 0}, "", CODING_STANDARD, COPY_ALL)
                      : drop_jpeg_file(chain, frame, chain, {REGION_FROM_START, int(c.x), REGION_FROM_START, int(c.y)},
                                       "", CODING_STANDARD, COPY_ALL));
    }
    // Turned on for one build and off again, as the control is shared and the next build must read
    // in bands.
    control.read_whole_source = true;
    const GridOutcome whole = build_grid(plan, dir.file("whole.jpg"), control);
    control.read_whole_source = false;
    const GridOutcome banded = build_grid(plan, dir.file("banded.jpg"), control);
    ASSERT_TRUE(whole.made && banded.made);
    EXPECT_EQ(whole.read_into_grid, 0);
    EXPECT_EQ(banded.read_into_grid, l.into_grid);
    EXPECT_TRUE(read_file(dir.file("banded.jpg")) == read_file(chain));
    EXPECT_TRUE(read_file(dir.file("whole.jpg")) == read_file(chain));
  }
}

TEST_F(OnePassJoinOfFour, ProgressComesForEachFrameInOrder) {
  // A frame that cannot be placed still counts: the total is 5 for four cells, and its own call
  // comes last.
  add(paths[0], {16, 16, 0, 0});  // outside the grid
  std::vector<int> seen;
  ASSERT_TRUE(join_project(list, layout, render_options(options), dir.file("grid.jpg"), [&](int index, int count) {
                EXPECT_EQ(count, 5);
                seen.push_back(index);
              }).written);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A source is read once, from the file as it was opened: one that went or
// was replaced meanwhile still gives the blocks it had, never another
// picture's.
TEST_F(OnePassJoin, ASourceIsReadFromTheFileItOpened) {
  const Bytes original = with_trailing_comment(make_jpeg(spec(160, 128)));
  const std::string copy = file("copy.jpg", original);
  // The calls depend on each other: open, plan the cuts, read them, then take each by its index.
  // The blocks taken here, from a copy left alone, are what the two rounds below must give.
  SourceBlocks reference(copy, control, COPY_ALL, CODING_STANDARD);
  ASSERT_TRUE(reference.open());
  const std::vector<SourceBlocks::Cut> planned = {reference.plan({32, 16, 0, 0})};
  reference.read(planned);
  BlockImage expected;
  ASSERT_TRUE(reference.cut(0, &expected).ok);
  for (bool replaced : {false, true}) {
    const std::string a = file("a.jpg", original);
    SourceBlocks src(a, control, COPY_ALL, CODING_STANDARD);
    ASSERT_TRUE(src.open());
    // Planned while the file is still in place. The change falls between opening and reading,
    // where a second opening by name would go wrong.
    const std::vector<SourceBlocks::Cut> cuts = {src.plan({32, 16, 0, 0})};
    if (replaced) {
      // The other picture has the same size, so a read from it would succeed and only the blocks
      // would show it. Renaming puts it under the old name, while the file already open keeps its
      // data.
      write_file(dir.file("other.jpg"), make_jpeg(spec(160, 128, 30, 9)));
      std::filesystem::rename(dir.file("other.jpg"), a);
    } else {
      std::filesystem::remove(a);
    }
    src.read(cuts);
    BlockImage frame;
    const StepResult r = src.cut(0, &frame);
    ASSERT_TRUE(r.ok) << said(r);
    // The number of planes must agree before they are compared by index.
    ASSERT_EQ(frame.planes.size(), expected.planes.size());
    for (std::size_t ci = 0; ci < frame.planes.size(); ++ci)
      EXPECT_TRUE(frame.planes[ci].coef == expected.planes[ci].coef) << replaced << " " << ci;
  }
}

}  // namespace
}  // namespace quiltwin
