// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's Exif, IPTC and XMP fields written as a camera or an editor
// would have written them, with the metadata library.
#pragma once

#include <exiv2/exiv2.hpp>

#include <functional>
#include <string>

namespace quiltwin::testing {

// edit gets the file's image with its metadata read; what it sets is written.
void edit_metadata(const std::string& path, const std::function<void(Exiv2::Image&)>& edit);

}  // namespace quiltwin::testing
