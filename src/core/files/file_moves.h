// SPDX-License-Identifier: GPL-3.0-or-later
// A photo renamed, moved or copied as a user asks from its window: never
// over a file that is already there, and a copy (also a move to another
// disk) whole or not at all.
#pragma once

#include <string>

#include "core/vocabulary/reason.h"

namespace quiltwin {

struct [[nodiscard]] FileMove {
  bool ok = false;
  Reason reason;     // why not
  std::string path;  // where the file is now (its copy, for a copy)
  explicit operator bool() const { return ok; }
};

// Renames the file within its folder; new_name is a name, not a path.
// Refused: an empty name, one with a slash, "." or "..", a name a file
// already has.
FileMove rename_file(const std::string& path, const std::string& new_name);

// Moves the file into folder under its own name, never over a file there:
// renamed when the folder is on the same disk, else copied whole (synced)
// and then removed, only when it is still the file that was copied.
FileMove move_file_to(const std::string& path, const std::string& folder);

// Copies the file into folder under its own name, never over a file there.
FileMove copy_file_to(const std::string& path, const std::string& folder);

}  // namespace quiltwin
