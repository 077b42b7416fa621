// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

const Bytes kJfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
// Adobe APP14 with the given colour transform (1 YCbCr, 0 none).
Bytes adobe(std::uint8_t transform) { return {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform}; }

Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// The markers between SOI and the frame: codes and, for comments, text.
std::vector<std::string> head(const std::string& path) {
  std::vector<std::string> out;
  for (const Marker& m : list_markers(read_file(path))) {
    if (m.code == 0xDB || m.code == 0xC4 || m.code == 0xDA || (m.code >= 0xC0 && m.code <= 0xCF)) break;
    char name[16];
    std::snprintf(name, sizeof name, m.code == 0xFE ? "COM" : "APP%d", m.code - 0xE0);
    std::string s = name;
    if (m.code == 0xFE) s += ":" + std::string(m.data.begin(), m.data.end());
    if (m.code == 0xE0 && m.data.size() >= 4 && std::equal(m.data.begin(), m.data.begin() + 4, kJfif.begin()))
      s += ":JFIF";
    if (m.code == 0xE1 && m.data.size() >= 4 && m.data[0] == 'E') s += ":Exif";
    if (m.code == 0xEE) s += ":Adobe";
    out.push_back(s);
  }
  return out;
}

Marker find_marker(const std::string& path, int code) {
  for (const Marker& m : list_markers(read_file(path)))
    if (m.code == code) return m;
  return {};
}

using Heads = std::vector<std::string>;

class Markers : public ::testing::Test {
 protected:
  TempDir dir;
  std::string src = dir.file("src.jpg");
  std::string dst = dir.file("dst.jpg");

  void make(std::vector<Marker> markers, bool jfif = true, int comps = 3) {
    JpegSpec s;
    s.width = 96;
    s.height = 64;
    s.components = comps;
    s.jfif = jfif;
    s.markers = std::move(markers);
    write_file(src, make_jpeg(s));
  }
};

struct CopyCase {
  const char* name;
  int copy_option;
  Heads expect;
};

// JFIF source with two comments, an Exif block (not first: the rule does
// not apply), an ICC profile over two APP2 markers and an Adobe APP14.
const CopyCase kCopyCases[] = {
    {"none", COPY_NONE, {"APP0:JFIF", "COM:abc"}},
    {"comments", COPY_COMMENTS, {"APP0:JFIF", "COM:abc", "COM:one", "COM:two"}},
    {"all", COPY_ALL, {"APP0:JFIF", "COM:abc", "COM:one", "APP1:Exif", "APP2", "APP2", "COM:two", "APP14:Adobe"}},
};

class CopyOptions : public Markers, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyOptions, OrderAndSelection) {
  make({{0xFE, text("one")},
        {0xE1, make_exif(false, 96, 64)},
        {0xE2, text("ICC_PROFILE\0\1\2a")},
        {0xE2, text("ICC_PROFILE\0\2\2b")},
        {0xFE, text("two")},
        {0xEE, adobe(1)}});
  ASSERT_TRUE(crop_jpeg_file(src, dst, {48, 32, 0, 0}, "abc", CODING_STANDARD,
                             static_cast<CopyOption>(GetParam().copy_option)));
  EXPECT_EQ(head(dst), GetParam().expect);
  // The comment is exactly its three bytes (length field 5).
  EXPECT_EQ(find_marker(dst, 0xFE).data, text("abc"));
}

INSTANTIATE_TEST_SUITE_P(Options, CopyOptions, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Markers, ExifFirstSwitchesJfifOffAndGetsNewSize) {
  for (bool big : {false, true}) {
    make({{0xE1, make_exif(big, 96, 64)}, {0xFE, text("c")}}, /*jfif=*/false);
    ASSERT_TRUE(crop_jpeg_file(src, dst, {40, 30, 16, 0}, "", CODING_STANDARD, COPY_ALL));
    EXPECT_EQ(head(dst), (Heads{"APP1:Exif", "COM:c"}));
    ExifDims d = read_exif_dims(find_marker(dst, 0xE1).data);
    EXPECT_EQ(d.width, 40);
    EXPECT_EQ(d.height, 30);
    EXPECT_EQ(d.width_type, 4);

    // With an operation comment the comment comes first, the Exif block next.
    ASSERT_TRUE(crop_jpeg_file(src, dst, {96, 64, 0, 0}, "op", CODING_STANDARD, COPY_ALL));
    EXPECT_EQ(head(dst), (Heads{"COM:op", "APP1:Exif", "COM:c"}));
    d = read_exif_dims(find_marker(dst, 0xE1).data);
    EXPECT_EQ(d.width, 96);
    EXPECT_EQ(d.width_type, 3) << "same size: block not rewritten";
  }
}

// With JFIF first (as many edited files have it), the JFIF marker stays
// first and the Exif block's sizes become the output's all the same, for
// a crop and for a turn.
TEST_F(Markers, JfifBeforeExifKeepsHeaderAndFixesTheSizes) {
  ASSERT_TRUE(crop_jpeg_file(testdata("exif-le-100x68.jpg"), dst, {40, 40, 8, 8}, "", CODING_STANDARD, COPY_ALL));
  Heads h = head(dst);
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h[0], "APP0:JFIF");
  EXPECT_EQ(h[1], "APP1:Exif");
  make({{0xE1, make_exif(false, 96, 64)}}, true);
  ASSERT_TRUE(crop_jpeg_file(src, dst, {48, 32, 16, 16}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(head(dst)[0], "APP0:JFIF");
  ExifDims d = read_exif_dims(find_marker(dst, 0xE1).data);
  EXPECT_EQ(d.width, 48);
  EXPECT_EQ(d.height, 32);
  ASSERT_TRUE(rotate_jpeg_file(src, dst, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL));
  d = read_exif_dims(find_marker(dst, 0xE1).data);
  EXPECT_EQ(d.width, 64);
  EXPECT_EQ(d.height, 96);
}

// A crop is no longer the picture the Exif thumbnail shows, and neither is a
// turn whose thumbnail is not a JPEG it can turn: the thumbnail's directory
// is unlinked. A drop keeps it.
TEST_F(Markers, ThumbnailsOfAnotherPictureGo) {
  Bytes exif = make_exif(true, 96, 64);
  const std::size_t next = 6 + 8 + 2 + 2 * 12;  // after the first directory's two entries
  exif[next + 3] = 8;                           // a thumbnail's directory somewhere
  make({{0xE1, exif}}, false);
  auto next_directory = [&](const std::string& f) { return find_marker(f, 0xE1).data[next + 3]; };
  const std::string logo = dir.file("logo.jpg");
  write_file(logo, make_jpeg(sized(16, 16)));
  ASSERT_TRUE(
      drop_jpeg_file(src, logo, dst, {REGION_FROM_START, 0, REGION_FROM_START, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(next_directory(dst), 8);
  ASSERT_TRUE(crop_jpeg_file(src, dst, {48, 32, 16, 16}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(next_directory(dst), 0);
  ASSERT_TRUE(rotate_jpeg_file(src, dst, Rotation::Rotate90, false, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(next_directory(dst), 0);
}

// A crop leaves nothing of the old picture: the old thumbnail's bytes go
// (not only its link), and the frame gets a thumbnail of its own, 160
// pixels on its long side, of what the frame shows; the frame's blocks are
// the crop's all the same. A grid keeps no thumbnail's bytes either.
TEST_F(Markers, ACropKeepsNothingOfTheOldPictureAndThumbnailsItself) {
  const Bytes old_thumbnail = make_jpeg(sized(160, 80, 3, 2, 2, 99));
  JpegSpec s = sized(640, 320, 3, 2, 2, 5);
  s.jfif = false;
  s.markers = {{0xE1, with_thumbnail(make_exif(false, 640, 320), old_thumbnail)}};
  write_file(src, make_jpeg(s));
  auto holds = [](const Bytes& file, const Bytes& part) {
    return std::search(file.begin(), file.end(), part.begin() + part.size() / 2, part.end() - 2) != file.end();
  };
  ASSERT_TRUE(holds(read_file(src), old_thumbnail));
  ASSERT_TRUE(crop_jpeg_file(src, dst, {400, 200, 64, 32}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_FALSE(holds(read_file(dst), old_thumbnail));
  // Its own thumbnail, of the frame as stored.
  const Bytes own = thumbnail_of(find_marker(dst, 0xE1).data);
  ASSERT_FALSE(own.empty());
  const std::string thumb = dir.file("thumb.jpg"), plain = dir.file("plain.jpg");
  write_file(thumb, own);
  const Pixels t = decode_pixels(thumb);
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 160);
  EXPECT_EQ(t.height, 80);
  // What the frame shows, at the thumbnail's size: close to it.
  const Pixels f = decode_pixels(dst);
  double off = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x)
      for (int k = 0; k < 3; ++k) {
        double mean = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            mean += f.data[(std::size_t(y * 5 / 2 + dy) * f.width + x * 5 / 2 + dx) * 3 + k];
        off += std::abs(mean / 4 - t.data[(std::size_t(y) * 160 + x) * 3 + k]);
      }
  EXPECT_LT(off / (160 * 80 * 3), 12.0);
  // The frame itself is the crop's.
  ASSERT_TRUE(crop_jpeg_file(src, plain, {400, 200, 64, 32}, "", CODING_STANDARD, COPY_NONE));
  const Coefficients a = read_coefficients(dst), b = read_coefficients(plain);
  for (std::size_t c = 0; c < a.comps.size(); ++c) EXPECT_EQ(a.comps[c].coef, b.comps[c].coef);
  // A grid of it: no thumbnail's bytes at all.
  FrameList list;
  Frame e;
  e.source_path = src;
  e.title = "src.jpg";
  e.crop = {400, 200, 64, 32};
  e.block_width = e.block_height = 16;
  ASSERT_TRUE(add_frame(list, e));
  ASSERT_TRUE(add_frame(list, e));
  const std::string grid = dir.file("grid.jpg");
  ASSERT_TRUE(join_project(list, ProjectLayout{2, 1, 0, 0, ""}, RenderOptions{}, grid).written);
  EXPECT_FALSE(holds(read_file(grid), old_thumbnail));
  EXPECT_TRUE(thumbnail_of(find_marker(grid, 0xE1).data).empty());
}

// A turn turns the Exif thumbnail with the photo, as a turn of the
// thumbnail's own file would (a partial edge trimmed), and the block's
// length and the thumbnail's follow it.
TEST_F(Markers, ATurnTurnsTheThumbnail) {
  struct Case {
    const char* name;
    int width, height;
    Rotation rotation;
    bool progressive;
  };
  const Case cases[] = {{"whole cells, 90", 48, 32, Rotation::Rotate90, false},
                        {"partial edge trimmed, 270", 40, 30, Rotation::Rotate270, false},
                        {"flip", 40, 30, Rotation::FlipHorizontal, false},
                        {"transverse, big endian", 64, 48, Rotation::Transverse, false},
                        {"progressive, 90", 40, 30, Rotation::Rotate90, true},
                        {"progressive, flip", 40, 30, Rotation::FlipVertical, true}};
  const std::string thumb = dir.file("thumb.jpg"), expected = dir.file("expected.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegSpec t = sized(c.width, c.height, 3, 2, 2, 7);
    t.jfif = false;
    t.progressive = c.progressive;
    write_file(thumb, make_jpeg(t));
    make({{0xE1, with_thumbnail(make_exif(c.rotation == Rotation::Transverse, 96, 64), read_file(thumb))}}, false);
    ASSERT_TRUE(rotate_jpeg_file(src, dst, c.rotation, true, "", CODING_STANDARD, COPY_ALL));
    ASSERT_TRUE(rotate_jpeg_file(thumb, expected, c.rotation, true, "", CODING_OPTIMIZED, COPY_NONE));
    const Bytes turned = thumbnail_of(find_marker(dst, 0xE1).data);
    EXPECT_EQ(turned, read_file(expected));
  }
}

// A photo full of segments (20,000 of them) keeps every one, in order,
// and each operation reads them once (the bench holds their cost to the
// photo's without them).
TEST_F(Markers, EverySegmentOfAPhotoFullOfThemIsKept) {
  std::vector<Marker> many;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = "segment " + std::to_string(i);
    many.push_back({i % 2 ? 0xFE : 0xE3, Bytes(text.begin(), text.end())});
  }
  make(many);
  ASSERT_TRUE(crop_jpeg_file(src, dst, {32, 32, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  std::vector<Marker> kept;
  for (const Marker& m : list_markers(read_file(dst)))
    if (m.code == 0xFE || m.code == 0xE3) kept.push_back(m);
  ASSERT_EQ(kept.size(), many.size());
  for (std::size_t i = 0; i < many.size(); i += 997) EXPECT_EQ(kept[i].data, many[i].data) << i;
  EXPECT_EQ(kept.back().data, many.back().data);
  ASSERT_TRUE(rotate_jpeg_file(src, dst, Rotation::Rotate180, false, "", CODING_STANDARD, COPY_COMMENTS));
  int comments = 0;
  for (const Marker& m : list_markers(read_file(dst))) comments += m.code == 0xFE;
  EXPECT_EQ(comments, 10000);
}

TEST_F(Markers, AdobeMarkerOfCodecIsNotDuplicated) {
  make({{0xEE, adobe(0)}, {0xFE, text("k")}}, false, 4);  // CMYK: the codec writes Adobe itself
  ASSERT_TRUE(crop_jpeg_file(src, dst, {32, 32, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(head(dst), (Heads{"APP14:Adobe", "COM:k"}));
}

// A saved frame: crop, then two in-place drops, each reading the last output.
TEST_F(Markers, RepeatedOperationsKeepExifFirst) {
  const std::string logo = dir.file("logo.jpg");
  JpegSpec s;
  s.width = s.height = 16;
  write_file(logo, make_jpeg(s));
  make({{0xE1, make_exif(true, 96, 64)}}, false);

  ASSERT_TRUE(crop_jpeg_file(src, dst, {64, 48, 0, 0}, "", CODING_STANDARD, COPY_ALL));
  for (RegionCode x : {REGION_FROM_START, REGION_FROM_END})
    ASSERT_TRUE(drop_jpeg_file(dst, logo, dst, {x, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(head(dst), (Heads{"APP1:Exif"}));
  EXPECT_EQ(read_exif_dims(find_marker(dst, 0xE1).data).width, 64);

  // A crop comment comes first in the next read, so the drop writes JFIF again.
  ASSERT_TRUE(crop_jpeg_file(src, dst, {64, 48, 0, 0}, "frame", CODING_STANDARD, COPY_ALL));
  ASSERT_TRUE(
      drop_jpeg_file(dst, logo, dst, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "", CODING_STANDARD, COPY_ALL));
  EXPECT_EQ(head(dst), (Heads{"APP0:JFIF", "COM:frame", "APP1:Exif"}));

  // Without copying, each step keeps only its own comment.
  ASSERT_TRUE(crop_jpeg_file(src, dst, {64, 48, 0, 0}, "frame", CODING_STANDARD, COPY_NONE));
  ASSERT_TRUE(
      drop_jpeg_file(dst, logo, dst, {REGION_FROM_START, 0, REGION_FROM_END, 0}, "logo", CODING_STANDARD, COPY_NONE));
  EXPECT_EQ(head(dst), (Heads{"APP0:JFIF", "COM:logo"}));
}

}  // namespace
}  // namespace quiltwin
