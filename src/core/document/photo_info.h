// SPDX-License-Identifier: GPL-3.0-or-later
// What a photographer asks of a photo: its size, the file's, and what the
// camera recorded (read with the Exif library).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quiltwin {

struct [[nodiscard]] PhotoInfo {
  bool ok = false;
  std::string message;  // why the file could not be read
  // In the order shown: "Pixel size", "File size", "Date taken", "Camera",
  // "Lens", "Exposure", "Aperture", "ISO", "Focal length", "Orientation";
  // a field the file does not record is left out.
  std::vector<std::pair<std::string, std::string>> fields;
};

PhotoInfo read_photo_info(const std::string& path);

// The Exif library's one-time set-up, which is not safe on several threads
// at once: called at a program's start, before any read.
void prepare_photo_info();

}  // namespace quiltwin
