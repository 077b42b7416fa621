// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/metadata.h"

namespace quiltwin::testing {

void edit_metadata(const std::string& path, const std::function<void(Exiv2::Image&)>& edit) {
// The library's 0.27 interface hands images over in a std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
#pragma GCC diagnostic pop
  image->readMetadata();
  edit(*image);
  image->writeMetadata();
}

}  // namespace quiltwin::testing
