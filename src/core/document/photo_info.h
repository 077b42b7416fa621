// SPDX-License-Identifier: GPL-3.0-or-later
// What a photographer asks of a photo: its size, the file's, and what the
// camera recorded (read with the Exif library), as values for an interface
// to put in its own words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vocabulary/reason.h"

namespace quiltwin {

// Where a field of the file's metadata is listed.
enum class InfoSection { Camera, Date, Position, File };

// One Exif, IPTC or XMP field as the metadata library reads it.
struct InfoField {
  InfoSection section = InfoSection::File;
  std::string key;    // "Exif.Photo.FNumber"
  std::string label;  // the library's name for it, in the process's language
  std::string value;  // as the library prints it ("F2.8")
};

struct [[nodiscard]] PhotoInfo {
  bool ok = false;  // a JPEG whose size could be read
  Reason reason;    // why not; or, when ok, why its metadata could not be read
  int width = 0, height = 0;
  long long file_bytes = -1;  // -1: not known
  // What the camera recorded; empty or 0 where it recorded nothing.
  std::string date_taken;  // as recorded: "YYYY:MM:DD HH:MM:SS"
  std::string camera;      // its make and model, the make once
  std::string lens;
  std::uint32_t exposure_numerator = 0, exposure_denominator = 0;  // seconds
  double aperture = 0;                                             // the f-number
  long iso = 0;
  double focal_length = 0;  // millimetres
  int orientation = 0;      // the tag, 1 to 8
  // The GPS position recorded, in degrees (north and east positive).
  bool has_position = false;
  double latitude = 0, longitude = 0;
  bool has_altitude = false;
  double altitude = 0;  // metres above sea level
  // Every field the file holds, in the library's order within each kind.
  std::vector<InfoField> fields;
};

PhotoInfo read_photo_info(const std::string& path);

// The Exif library's one-time set-up, which is not safe on several threads
// at once: called at a program's start, before any read.
void prepare_photo_info();

}  // namespace quiltwin
