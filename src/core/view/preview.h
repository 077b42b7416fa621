// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's small picture, for the strip of its folder's photos: from its
// Exif thumbnail when that shows the whole photo, else from a decode the
// codec reduces by its DCT scaling, made smaller by area.
#pragma once

#include <atomic>
#include <string>

#include "core/view/reduce.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {

struct [[nodiscard]] Preview {
  bool ok = false;
  Reason reason;           // why there is none
  ReducedPicture picture;  // as the file stores it, not yet upright
  int photo_width = 0, photo_height = 0;
  int orientation = 0;  // the photo's tag, for showing it upright
  bool from_thumbnail = false;
};

// At most side pixels on the long side (the photo's own size when
// smaller). An Exif thumbnail is taken when its shape is the photo's (not
// one with bars) and it is at least side on its long side, or the photo is
// no larger.
Preview make_preview(const std::string& path, int side, const TransformControl& control = {});

}  // namespace quiltwin
