// SPDX-License-Identifier: GPL-3.0-or-later
// The file drop as the codec's own steps make it: both files read whole,
// both images rescaled to shared tables, the image's blocks pasted into the
// base's arrays, the whole output range-checked and written. The engine's
// drop is the frame's machinery (one cell, in memory); it is held to these
// results and bytes.
#pragma once

#include <string>

#include "core/vocabulary/operation.h"

namespace quiltwin::testing {

TransformResult drop_by_codec(const std::string& base_path, const std::string& drop_path, const std::string& dst_path,
                              const DropPosition& position, const std::string& comment, CodingMethod coding,
                              CopyOption copy, const TransformControl& control = {});

}  // namespace quiltwin::testing
