// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/photo_info.h"

#include <sys/stat.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>

#include "core/document/decode.h"
#include "core/messages/reasons.h"

namespace quiltwin {
namespace {

std::string file_size(long long bytes) {
  char text[64];
  if (bytes >= 1024 * 1024)
    static_cast<void>(std::snprintf(text, sizeof text, "%.1f MB (%lld bytes)", bytes / 1048576.0, bytes));
  else
    static_cast<void>(std::snprintf(text, sizeof text, "%.1f KB (%lld bytes)", bytes / 1024.0, bytes));
  return text;
}

}  // namespace

void prepare_photo_info() { static_cast<void>(Exiv2::XmpParser::initialize()); }

PhotoInfo read_photo_info(const std::string& path) {
  PhotoInfo info;
  const JpegInfo jpeg = read_jpeg_info(path);
  if (!jpeg.ok) {
    info.message = plain_reason(jpeg.message);
    return info;
  }
  info.ok = true;
  info.fields.emplace_back("Pixel size", std::to_string(jpeg.width) + " x " + std::to_string(jpeg.height));
  struct stat st;
  if (stat(path.c_str(), &st) == 0) info.fields.emplace_back("File size", file_size(st.st_size));
  // The library reports damage by exceptions: none leaves here.
  try {
// The library's 0.27 interface hands images over in a std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
#pragma GCC diagnostic pop
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    auto text = [&exif](const char* key) -> std::string {
      const auto it = exif.findKey(Exiv2::ExifKey(key));
      return it == exif.end() ? std::string() : it->print(&exif);
    };
    auto add = [&info](const char* name, const std::string& value) {
      if (!value.empty()) info.fields.emplace_back(name, value);
    };
    add("Date taken", text("Exif.Photo.DateTimeOriginal"));
    std::string camera = text("Exif.Image.Make");
    const std::string model = text("Exif.Image.Model");
    if (!model.empty()) camera = camera.empty() || model.rfind(camera, 0) == 0 ? model : camera + " " + model;
    add("Camera", camera);
    add("Lens", text("Exif.Photo.LensModel"));
    add("Exposure", text("Exif.Photo.ExposureTime"));
    add("Aperture", text("Exif.Photo.FNumber"));
    add("ISO", text("Exif.Photo.ISOSpeedRatings"));
    add("Focal length", text("Exif.Photo.FocalLength"));
    add("Orientation", text("Exif.Image.Orientation"));
  } catch (const std::exception& e) {
    info.message = std::string("its metadata cannot be read: ") + e.what();
  }
  return info;
}

}  // namespace quiltwin
