// SPDX-License-Identifier: GPL-3.0-or-later
// What the camera recorded, as the info panel lists it; a file without it,
// and one that is no photo.
#include "core/document/photo_info.h"

#include <gtest/gtest.h>
#include "support/jpeg_fixtures.h"
#include "support/metadata.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Writes a known set of Exif, IPTC and XMP values into a generated JPEG and checks what
// read_photo_info makes of them, first as typed members and then as a list of labelled fields. The
// two views are checked apart because the members hold converted numbers while the list holds
// printed text. A second test reads a JPEG with no metadata and a file that is no JPEG, to keep
// "nothing recorded" distinct from "not readable".
TEST(PhotoInfo, ListsWhatTheCameraRecorded) {
  TempDir dir;
  const std::string photo = dir.file("photo.jpg");
  write_file(photo, make_jpeg(sized(64, 48)));
  edit_metadata(photo, [](Exiv2::Image& image) {
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Make"] = "Acme";
    exif["Exif.Image.Model"] = "Acme X100";
    exif["Exif.Photo.DateTimeOriginal"] = "2026:12:24 10:30:00";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    exif["Exif.GPSInfo.GPSLatitude"] = "33/1 51/1 3600/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "151/1 12/1 0/1";
    exif["Exif.GPSInfo.GPSAltitudeRef"] = uint8_t(0);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(58, 2);
    image.iptcData()["Iptc.Application2.City"] = "Sydney";
    image.xmpData()["Xmp.dc.creator"] = "A. Photographer";
  });
  const PhotoInfo info = read_photo_info(photo);
  ASSERT_TRUE(info.ok);
  EXPECT_TRUE(info.reason.empty());
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  // The size is taken from the file as it stands after edit_metadata, since the added metadata
  // changes its length.
  EXPECT_EQ(info.file_bytes, static_cast<long long>(read_file(photo).size()));
  EXPECT_EQ(info.camera, "Acme X100");  // the make once
  EXPECT_EQ(info.date_taken, "2026:12:24 10:30:00");
  EXPECT_EQ(info.exposure_numerator, 1u);
  EXPECT_EQ(info.exposure_denominator, 250u);
  // The rational 28/10 comes out as 2.8.
  EXPECT_DOUBLE_EQ(info.aperture, 2.8);
  EXPECT_EQ(info.iso, 400);
  EXPECT_DOUBLE_EQ(info.focal_length, 35.0);
  EXPECT_EQ(info.orientation, 6);
  // The position in degrees, south negative.
  ASSERT_TRUE(info.has_position);
  // 33 degrees, 51 minutes and 3600/100 = 36 seconds make 33.86; the reference "S" turns it into
  // -33.86.
  EXPECT_NEAR(info.latitude, -(33 + 51 / 60.0 + 36 / 3600.0), 1e-9);
  // 151 degrees and 12 minutes: 151 + 12/60 = 151.2, positive for "E".
  EXPECT_NEAR(info.longitude, 151.2, 1e-9);
  EXPECT_TRUE(info.has_altitude);
  // 58/2 metres; the altitude reference 0 means above sea level, so the sign stays positive.
  EXPECT_DOUBLE_EQ(info.altitude, 29);
  // Every field, Exif, IPTC and XMP, each in its section.
  auto field = [&info](const std::string& key) -> const InfoField* {
    // Returns a pointer into info.fields, valid as long as info is, or null when the key is not
    // listed.
    for (const InfoField& f : info.fields)
      if (f.key == key) return &f;
    return nullptr;
  };
  const struct {
    const char* key;
    InfoSection section;
  } listed[] = {{"Exif.Image.Model", InfoSection::Camera},          {"Exif.Photo.FNumber", InfoSection::Camera},
                {"Exif.Photo.DateTimeOriginal", InfoSection::Date}, {"Exif.GPSInfo.GPSLatitude", InfoSection::Position},
                {"Iptc.Application2.City", InfoSection::Position},  {"Xmp.dc.creator", InfoSection::File},
                {"Exif.Image.Orientation", InfoSection::File}};
  for (const auto& l : listed) {
    const InfoField* f = field(l.key);
    // Stops the test before a null pointer is used. The two lookups after the loop rely on this
    // too, as both their keys are in the table.
    ASSERT_TRUE(f) << l.key;
    EXPECT_EQ(f->section, l.section) << l.key;
    EXPECT_FALSE(f->label.empty() || f->value.empty()) << l.key;
  }
  EXPECT_EQ(field("Exif.Photo.FNumber")->value, "F2.8");  // as the library prints it
  EXPECT_EQ(field("Iptc.Application2.City")->value, "Sydney");
}

TEST(PhotoInfo, WithoutMetadataOrPhoto) {
  TempDir dir;
  const std::string bare = dir.file("bare.jpg"), text = dir.file("text.jpg");
  write_file(bare, make_jpeg(sized(32, 16)));
  // The name ends in .jpg but the content is two letters, so the refusal has to come from the
  // bytes.
  write_file(text, Bytes{'h', 'i'});
  const PhotoInfo b = read_photo_info(bare);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.width, 32);
  // Absent values read as empty text or 0, while ok stays true.
  EXPECT_TRUE(b.camera.empty() && b.date_taken.empty() && b.iso == 0 && b.orientation == 0);
  EXPECT_TRUE(!b.has_position && b.fields.empty());
  const PhotoInfo t = read_photo_info(text);
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.reason.code, ReasonCode::NotJpeg);
}

}  // namespace
}  // namespace quiltwin
