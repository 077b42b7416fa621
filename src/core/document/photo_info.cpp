// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/photo_info.h"

#include <sys/stat.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>

#include "core/document/decode.h"

namespace quiltwin {
namespace {

// Gathers what a JPEG says about itself: its size from the codec's header reader, then camera,
// exposure, position and a table of fields from Exiv2. read_photo_info stops early only when the
// header cannot be read. Metadata that fails later leaves ok true, sets reason and keeps what was
// gathered up to then. Each table field passes through add_field, which files it under a section
// and shortens its value.
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Where a field is listed: the position, dates, what the camera and lens
// did, and the rest, which is of the file.
InfoSection section_of(const std::string& key, const std::string& group, const std::string& name) {
  // The first test that matches decides, so the order matters: Exif.GPSInfo.GPSDateStamp is listed
  // with the position although its name also holds "Date".
  static const char* const kPlaces[] = {
      "Iptc.Application2.City",        "Iptc.Application2.SubLocation", "Iptc.Application2.ProvinceState",
      "Iptc.Application2.CountryName", "Iptc.Application2.CountryCode", "Xmp.photoshop.City",
      "Xmp.photoshop.State",           "Xmp.photoshop.Country",         "Xmp.iptc.Location",
      "Xmp.iptc.CountryCode"};
  if (starts(key, "Exif.GPSInfo.") || starts(key, "Xmp.exif.GPS") ||
      std::any_of(std::begin(kPlaces), std::end(kPlaces), [&key](const char* p) { return key == p; }))
    return InfoSection::Position;
  // Matches anywhere in the tag's name and for all three kinds of metadata, so DateTimeOriginal
  // and SubSecTimeDigitized both land here.
  for (const char* word : {"Date", "SubSecTime", "OffsetTime", "TimeCreated"})
    if (name.find(word) != std::string::npos) return InfoSection::Date;
  // Of what is left outside Exif, only these XMP keys describe the camera; the remaining IPTC
  // fields go to the file's section.
  if (!starts(key, "Exif.")) {
    return starts(key, "Xmp.exif.") || starts(key, "Xmp.aux.") || key == "Xmp.tiff.Make" || key == "Xmp.tiff.Model"
               ? InfoSection::Camera
               : InfoSection::File;
  }
  // Exif: the picture's settings, the camera's own notes and its name.
  if (group == "Photo" || key == "Exif.Image.Make" || key == "Exif.Image.Model") return InfoSection::Camera;
  // The groups of the file's structure are listed and any other group counts as a maker's notes,
  // so notes of a maker not named here need no entry.
  static const char* const kOfFile[] = {"Image",     "Image2",    "Image3",    "Iop",       "Thumbnail",
                                        "SubImage1", "SubImage2", "SubImage3", "SubImage4", "MakerNote"};
  return std::any_of(std::begin(kOfFile), std::end(kOfFile), [&group](const char* g) { return group == g; })
             ? InfoSection::File
             : InfoSection::Camera;  // a maker's notes
}

// A value cut to what a table shows: some hold thousands of numbers.
std::string shown_value(std::string value) {
  constexpr std::size_t kLongest = 300;
  if (value.size() <= kLongest) return value;
  // value[cut] is the first byte dropped. If it continues a UTF-8 character, the cut moves back to
  // that character's first byte: one filling bytes 299 to 301 goes entirely, and 299 bytes stay.
  std::size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  value.resize(cut);
  return value + "...";
}

// Serves Exif, IPTC and XMP entries alike through the member names they share. The value comes in
// already printed, as Exif entries are printed with the whole Exif data at hand and the others
// without.
template <typename Datum>
void add_field(std::vector<InfoField>& fields, const Datum& d, const std::string& group, std::string value) {
  InfoField f;
  f.key = d.key();
  f.section = section_of(f.key, group, d.tagName());
  f.label = d.tagLabel();
  if (f.label.empty()) f.label = d.tagName();
  f.value = shown_value(std::move(value));
  fields.push_back(std::move(f));
}

}  // namespace

// The XMP toolkit's setup is not thread-safe, so this has to run before several threads read
// photos.
void prepare_photo_info() { static_cast<void>(Exiv2::XmpParser::initialize()); }

namespace {

// Degrees from GPS degrees, minutes and seconds; false when they are not
// three numbers of a real angle up to limit.
bool angle_of(const Exiv2::Exifdatum* d, double limit, double& out) {
  if (!d || d->count() != 3) return false;
  double degrees = 0, unit = 1;
  for (long i = 0; i < 3; ++i) {
    const Exiv2::Rational r = d->toRational(i);
    // Refuses a zero denominator before it is divided by, and negative parts, since the hemisphere
    // is told by a separate tag.
    if (r.first < 0 || r.second <= 0) return false;
    // The unit goes 1, 60, 3600: 48/1, 30/1 and 36/1 add up to 48 + 0.5 + 0.01 = 48.51 degrees.
    degrees += static_cast<double>(r.first) / r.second / unit;
    unit *= 60;
  }
  if (degrees > limit) return false;
  // Written only on success, so a refused angle leaves the caller's value alone.
  out = degrees;
  return true;
}

void read_position(const Exiv2::ExifData& exif, PhotoInfo& info) {
  auto find = [&exif](const char* key) -> const Exiv2::Exifdatum* {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() || it->count() == 0 ? nullptr : &*it;
  };
  auto ref = [&find](const char* key) {
    const Exiv2::Exifdatum* d = find(key);
    return d ? d->toString() : std::string();
  };
  double latitude = 0, longitude = 0;
  const std::string north = ref("Exif.GPSInfo.GPSLatitudeRef"), east = ref("Exif.GPSInfo.GPSLongitudeRef");
  // All four tags have to be good before anything is stored: without its hemisphere letter an
  // angle has no known sign, and half a position is none.
  if ((north == "N" || north == "S") && (east == "E" || east == "W") &&
      angle_of(find("Exif.GPSInfo.GPSLatitude"), 90, latitude) &&
      angle_of(find("Exif.GPSInfo.GPSLongitude"), 180, longitude)) {
    info.has_position = true;
    info.latitude = north == "S" ? -latitude : latitude;
    info.longitude = east == "W" ? -longitude : longitude;
  }
  // An altitude is kept only beside a valid position.
  if (const Exiv2::Exifdatum* d = find("Exif.GPSInfo.GPSAltitude"); d && info.has_position) {
    const Exiv2::Rational r = d->toRational();
    if (r.first >= 0 && r.second > 0) {
      const Exiv2::Exifdatum* below = find("Exif.GPSInfo.GPSAltitudeRef");
      info.has_altitude = true;
      // A reference of 1 means below sea level: 4300/100 with it gives -43. With no reference the
      // altitude counts as above.
      info.altitude = static_cast<double>(r.first) / r.second * (below && below->toLong() == 1 ? -1 : 1);
    }
  }
}

}  // namespace

PhotoInfo read_photo_info(const std::string& path) {
  PhotoInfo info;
  const JpegInfo jpeg = read_jpeg_info(path);
  if (!jpeg.ok) {
    info.reason = jpeg.reason;
    return info;
  }
  // Set before the metadata is tried: a photo with damaged metadata still has a valid size.
  info.ok = true;
  info.width = jpeg.width;
  info.height = jpeg.height;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) info.file_bytes = static_cast<long long>(st.st_size);
  // The library reports damage by exceptions: none leaves here.
  try {
// The library's 0.27 interface hands images over in a std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
#pragma GCC diagnostic pop
    // The metadata containers are empty until this call, and exif below refers into image, so
    // image has to outlive its use.
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    auto find = [&exif](const char* key) -> const Exiv2::Exifdatum* {
      const auto it = exif.findKey(Exiv2::ExifKey(key));
      // A tag that is there but holds no values counts as absent, so the conversions below have a
      // first value to read.
      return it == exif.end() || it->count() == 0 ? nullptr : &*it;
    };
    auto text = [&find](const char* key) -> std::string {
      const Exiv2::Exifdatum* d = find(key);
      return d ? d->toString() : std::string();
    };
    info.date_taken = text("Exif.Photo.DateTimeOriginal");
    std::string camera = text("Exif.Image.Make");
    const std::string model = text("Exif.Image.Model");
    // Many models already begin with the make: "Acme" and "Acme X1" give "Acme X1", not "Acme Acme
    // X1", while "Acme" and "X1" are joined with a space.
    if (!model.empty()) camera = camera.empty() || model.rfind(camera, 0) == 0 ? model : camera + " " + model;
    info.camera = camera;
    info.lens = text("Exif.Photo.LensModel");
    if (const Exiv2::Exifdatum* d = find("Exif.Photo.ExposureTime")) {
      const Exiv2::Rational r = d->toRational();
      // Kept as the two numbers of the fraction, so 1/250 stays exact; a zero or negative part
      // leaves both fields unset.
      if (r.first > 0 && r.second > 0) {
        info.exposure_numerator = static_cast<std::uint32_t>(r.first);
        info.exposure_denominator = static_cast<std::uint32_t>(r.second);
      }
    }
    auto positive = [&find](const char* key) -> double {
      const Exiv2::Exifdatum* d = find(key);
      if (!d) return 0;
      const Exiv2::Rational r = d->toRational();
      // 28/10 gives 2.8. Absent, zero, negative and zero-denominator values all come out as 0.
      return r.first > 0 && r.second > 0 ? static_cast<double>(r.first) / r.second : 0;
    };
    info.aperture = positive("Exif.Photo.FNumber");
    info.focal_length = positive("Exif.Photo.FocalLength");
    if (const Exiv2::Exifdatum* d = find("Exif.Photo.ISOSpeedRatings")) info.iso = std::max(0L, d->toLong());
    if (const Exiv2::Exifdatum* d = find("Exif.Image.Orientation")) {
      const long tag = d->toLong();
      // Only 1 to 8 are orientations; any other number is treated as if there were no tag.
      info.orientation = tag >= 1 && tag <= 8 ? static_cast<int>(tag) : 0;
    }
    read_position(exif, info);
    // Every field, each printed on its own: one the library cannot print
    // does not hide the others.
    for (const Exiv2::Exifdatum& d : exif) {
      if (d.key() == "Exif.Photo.MakerNote") continue;  // its fields come apart, below their maker's name
      // Where the file's own directories lie: of the file's structure, not the photo.
      static const char* const kStructure[] = {"ExifTag", "GPSTag", "InteroperabilityTag", "JPEGInterchangeFormat",
                                               "JPEGInterchangeFormatLength"};
      if (std::any_of(std::begin(kStructure), std::end(kStructure), [&d](const char* t) { return d.tagName() == t; }))
        continue;
      std::string value;
      try {
        // Given all the Exif data because the text of some tags depends on other tags.
        value = d.print(&exif);
      } catch (const std::exception&) {
        continue;
      }
      add_field(info.fields, d, d.groupName(), std::move(value));
    }
    for (const Exiv2::Iptcdatum& d : image->iptcData()) {
      try {
        // Printing comes before the field is added, so an entry that throws is left out whole and
        // the loop goes on.
        add_field(info.fields, d, d.groupName(), d.print());
      } catch (const std::exception&) {
      }
    }
    for (const Exiv2::Xmpdatum& d : image->xmpData()) {
      try {
        add_field(info.fields, d, d.groupName(), d.print());
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception& e) {
    // Catches what the inner handlers do not, such as a failure to open the file or read its
    // metadata.
    info.reason = reason_of(ReasonCode::MetadataUnreadable, {}, e.what());
  }
  return info;
}

}  // namespace quiltwin
