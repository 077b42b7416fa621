// SPDX-License-Identifier: GPL-3.0-or-later
// The strip's small picture of a photo: its Exif thumbnail when that shows
// the whole photo, else a reduced decode; never larger than asked.
#include "core/view/preview.h"

#include <gtest/gtest.h>

#include "core/messages/reasons.h"
#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// A photo whose Exif block holds a thumbnail of thumb_w x thumb_h.
std::string photo_with_thumbnail(TempDir& dir, const std::string& name, int w, int h, int thumb_w, int thumb_h) {
  JpegSpec s = sized(w, h);
  s.jfif = false;
  s.markers.push_back({0xE1, with_thumbnail(make_exif(false, w, h), make_jpeg(sized(thumb_w, thumb_h)))});
  write_file(dir.file(name), make_jpeg(s));
  return dir.file(name);
}

TEST(Preview, FromTheThumbnailWhenItShowsTheWholePhoto) {
  TempDir dir;
  const struct {
    const char* name;
    int w, h, thumb_w, thumb_h;
    bool from_thumbnail;
    int out_w, out_h;
  } cases[] = {
      {"same shape", 640, 480, 160, 120, true, 128, 96},
      {"bars above and below", 600, 400, 160, 120, false, 128, 85},
      {"too small for the side", 640, 480, 64, 48, false, 128, 96},
      {"none", 640, 480, 0, 0, false, 128, 96},
      {"photo smaller than the side", 96, 64, 0, 0, false, 96, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.thumb_w ? photo_with_thumbnail(dir, "p.jpg", c.w, c.h, c.thumb_w, c.thumb_h)
                                       : (write_file(dir.file("p.jpg"), make_jpeg(sized(c.w, c.h))), dir.file("p.jpg"));
    const Preview p = make_preview(path, 128);
    ASSERT_TRUE(p.ok) << describe(p.reason);
    EXPECT_EQ(p.from_thumbnail, c.from_thumbnail);
    EXPECT_EQ(p.picture.width, c.out_w);
    EXPECT_EQ(p.picture.height, c.out_h);
    EXPECT_EQ(p.photo_width, c.w);
  }
}

TEST(Preview, NoneOfWhatIsNoPhoto) {
  TempDir dir;
  write_file(dir.file("text.jpg"), Bytes{'h', 'i'});
  const Preview p = make_preview(dir.file("text.jpg"), 128);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.reason.code, ReasonCode::NotJpeg);
  EXPECT_EQ(make_preview(dir.file("missing.jpg"), 128).reason.code, ReasonCode::NotFound);
}

}  // namespace
}  // namespace quiltwin
