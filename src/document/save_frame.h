// Saving an image's frame: the crop, then the logo at the bottom-left and the
// legend at the bottom-right, losslessly.
#pragma once

#include <string>

#include "app/app_options.h"
#include "app/crop_rect.h"
#include "transform/jpeg_transform.h"

namespace quiltwin {

// What of a document a save needs.
struct FrameSource {
  std::string path;
  CropRect crop;
  int block_width = 8;
  int block_height = 8;
  int drop_logo = 0;
  int drop_legend = 0;  // 0 none, 1..3
};

struct SaveResult {
  bool ok = false;
  std::string message;  // why not, for the caller's report
};

// Every step writes into a new file next to target, which replaces target
// only when the whole save succeeded: a failed save leaves whatever was at
// target (the source itself included) as it was. The file keeps target's
// permissions. A comment, when given, is written by the last step, so it
// stays whatever the copy option.
SaveResult save_frame(const FrameSource& source, AppOptions& options, const std::string& target,
                      const std::string& comment = "", const TransformControl& control = {});

}  // namespace quiltwin
