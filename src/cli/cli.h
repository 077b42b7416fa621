// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool over the core: argument parsing and the commands.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/project/frame_list.h"
#include "core/transform/jpeg_transform.h"

namespace quiltwin::cli {

// "WxH+X+Y" (or "WxH" at 0,0), decimal, no signs on the sizes.
std::optional<CropRect> parse_crop_spec(const std::string& text);

// "{+|-}X{+|-}Y": '+' measures from the left or top, '-' from the right or
// bottom edge.
std::optional<DropPosition> parse_drop_position(const std::string& text);

// "PATH[@WxH+X+Y][,logo][,legend=N]"; without a crop spec the whole image
// (its header is read for the size and the block size).
std::optional<Frame> parse_frame_arg(const std::string& text);

// Runs the tool; returns the process exit status: 0 success, 1 the operation
// failed or only partly succeeded, 2 malformed arguments.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quiltwin::cli
