// SPDX-License-Identifier: GPL-3.0-or-later
// What the camera recorded, as the info panel lists it; a file without it,
// and one that is no photo.
#include "core/document/photo_info.h"

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>

#include <map>

#include "support/jpeg_fixtures.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

std::map<std::string, std::string> fields_of(const PhotoInfo& info) {
  return std::map<std::string, std::string>(info.fields.begin(), info.fields.end());
}

TEST(PhotoInfo, ListsWhatTheCameraRecorded) {
  TempDir dir;
  const std::string photo = dir.file("photo.jpg");
  write_file(photo, make_jpeg(sized(64, 48)));
  {
// The library's 0.27 interface hands images over in a std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(photo);
#pragma GCC diagnostic pop
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Acme";
    exif["Exif.Image.Model"] = "Acme X100";
    exif["Exif.Photo.DateTimeOriginal"] = "2026:12:24 10:30:00";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    exif["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
  }
  const PhotoInfo info = read_photo_info(photo);
  ASSERT_TRUE(info.ok) << info.message;
  const auto f = fields_of(info);
  EXPECT_EQ(f.at("Pixel size"), "64 x 48");
  EXPECT_NE(f.at("File size").find("bytes"), std::string::npos);
  EXPECT_EQ(f.at("Camera"), "Acme X100");  // the make once
  EXPECT_EQ(f.at("Date taken"), "2026:12:24 10:30:00");
  EXPECT_EQ(f.at("Exposure"), "1/250 s");
  EXPECT_EQ(f.at("Aperture"), "F2.8");
  EXPECT_EQ(f.at("ISO"), "400");
  EXPECT_EQ(f.at("Focal length"), "35.0 mm");
  EXPECT_NE(f.at("Orientation").find("right"), std::string::npos) << f.at("Orientation");
  EXPECT_EQ(info.fields.front().first, "Pixel size");
}

TEST(PhotoInfo, WithoutMetadataOrPhoto) {
  TempDir dir;
  const std::string bare = dir.file("bare.jpg"), text = dir.file("text.jpg");
  write_file(bare, make_jpeg(sized(32, 16)));
  write_file(text, Bytes{'h', 'i'});
  const PhotoInfo b = read_photo_info(bare);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.fields.size(), 2u);  // pixel size and file size
  const PhotoInfo t = read_photo_info(text);
  EXPECT_FALSE(t.ok);
  EXPECT_NE(t.message.find("not a JPEG"), std::string::npos) << t.message;
}

}  // namespace
}  // namespace quiltwin
