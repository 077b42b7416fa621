// The join as it was first built, frame by frame through files: each frame
// rendered into a file of its own, the first cut to the grid's size, every
// other dropped into the grid file, which is read back and written again
// for each frame. Slow, but each step is a plain crop or drop, so the
// one-pass join is held to its bytes and its report.
#pragma once

#include <string>

#include "core/project/join.h"

namespace quiltwin::testing {

JoinReport join_frame_by_frame(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                               const std::string& output, const TransformControl& control = {});

}  // namespace quiltwin::testing
