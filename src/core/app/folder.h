// SPDX-License-Identifier: GPL-3.0-or-later
// The photos of a folder in the order a file manager shows them, for
// stepping from one to the next.
#pragma once

#include <string>
#include <vector>

namespace quiltwin {

// Whether a name ends in .jpg, .jpeg or .jpe, in any case.
[[nodiscard]] bool is_jpeg_name(const std::string& name);

// a before b as a file manager sorts names: case-insensitively, runs of
// digits by their value ("img9" before "img10").
[[nodiscard]] bool file_manager_less(const std::string& a, const std::string& b);

// The JPEG files among names, hidden ones left out, in file-manager order.
std::vector<std::string> jpeg_files_in_order(std::vector<std::string> names);

// The names in folder (no paths), or none when it cannot be read.
std::vector<std::string> list_folder(const std::string& folder);

enum class Step { Next, Previous, First, Last };

// The photo a step from current leads to among the sorted names; empty when
// there is none (the first has no previous, the last no next).
std::string step_to(const std::vector<std::string>& sorted, const std::string& current, Step step);

// A name for a new file in folder that no file there has yet: stem + suffix
// + ".jpg", then stem + suffix + "-2.jpg", "-3.jpg" ... ("photo-frame.jpg"
// beside photo.jpg). Proposed, never the photo itself, so that Enter in a
// save dialog cannot replace it.
std::string unused_name(const std::vector<std::string>& names_in_folder, const std::string& stem,
                        const std::string& suffix);

// The name without its folder and its last extension ("photo" of "a/photo.jpg").
std::string stem_of(const std::string& path);

}  // namespace quiltwin
