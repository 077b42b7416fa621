// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/photo_info.h"

#include <sys/stat.h>
#include <exiv2/exiv2.hpp>

#include "core/document/decode.h"

namespace quiltwin {

void prepare_photo_info() { static_cast<void>(Exiv2::XmpParser::initialize()); }

PhotoInfo read_photo_info(const std::string& path) {
  PhotoInfo info;
  const JpegInfo jpeg = read_jpeg_info(path);
  if (!jpeg.ok) {
    info.reason = jpeg.reason;
    return info;
  }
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
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    auto find = [&exif](const char* key) -> const Exiv2::Exifdatum* {
      const auto it = exif.findKey(Exiv2::ExifKey(key));
      return it == exif.end() || it->count() == 0 ? nullptr : &*it;
    };
    auto text = [&find](const char* key) -> std::string {
      const Exiv2::Exifdatum* d = find(key);
      return d ? d->toString() : std::string();
    };
    info.date_taken = text("Exif.Photo.DateTimeOriginal");
    std::string camera = text("Exif.Image.Make");
    const std::string model = text("Exif.Image.Model");
    if (!model.empty()) camera = camera.empty() || model.rfind(camera, 0) == 0 ? model : camera + " " + model;
    info.camera = camera;
    info.lens = text("Exif.Photo.LensModel");
    if (const Exiv2::Exifdatum* d = find("Exif.Photo.ExposureTime")) {
      const Exiv2::Rational r = d->toRational();
      if (r.first > 0 && r.second > 0) {
        info.exposure_numerator = static_cast<std::uint32_t>(r.first);
        info.exposure_denominator = static_cast<std::uint32_t>(r.second);
      }
    }
    auto positive = [&find](const char* key) -> double {
      const Exiv2::Exifdatum* d = find(key);
      if (!d) return 0;
      const Exiv2::Rational r = d->toRational();
      return r.first > 0 && r.second > 0 ? static_cast<double>(r.first) / r.second : 0;
    };
    info.aperture = positive("Exif.Photo.FNumber");
    info.focal_length = positive("Exif.Photo.FocalLength");
    if (const Exiv2::Exifdatum* d = find("Exif.Photo.ISOSpeedRatings")) info.iso = std::max(0L, d->toLong());
    if (const Exiv2::Exifdatum* d = find("Exif.Image.Orientation")) {
      const long tag = d->toLong();
      info.orientation = tag >= 1 && tag <= 8 ? static_cast<int>(tag) : 0;
    }
  } catch (const std::exception& e) {
    info.reason = reason_of(ReasonCode::MetadataUnreadable, {}, e.what());
  }
  return info;
}

}  // namespace quiltwin
