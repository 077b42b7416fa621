// SPDX-License-Identifier: GPL-3.0-or-later
// The join as it was first built, frame by frame through files: each frame
// rendered into a file of its own, the first cut to the grid's size, every
// other dropped into the grid file, which is read back and written again
// for each frame. Slow, but each step is a plain crop or drop, so the
// one-pass join is held to its bytes and its report.
#pragma once

#include <string>

#include "core/project/join.h"

namespace quiltwin::testing {

// A frame rendered as it was first built: the crop into path, then each
// drop asked for read back from path and written again (a failed drop
// leaves the file as the step before left it, and the next goes on).
RenderResult render_frame_by_steps(const Frame& frame, const RenderOptions& options, const std::string& path,
                                   const std::string& comment, const TransformControl& control);
// save_frame with that render.
SaveResult save_frame_by_steps(const Frame& frame, const RenderOptions& options, const std::string& target,
                               const std::string& comment = "", const TransformControl& control = {});

JoinReport join_frame_by_frame(const FrameList& list, const ProjectLayout& layout, const RenderOptions& options,
                               const std::string& output, const TransformControl& control = {});

}  // namespace quiltwin::testing
