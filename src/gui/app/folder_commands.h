// SPDX-License-Identifier: GPL-3.0-or-later
// Image > Turn Folder Upright: every photo of a folder that its
// orientation tag says is stored turned is turned in place, on every core,
// beside the window, with progress and Cancel. Photos already upright, and
// those that could be turned only by leaving out an edge, are left as they
// are and counted so.
#pragma once

#include <functional>
#include <string>

#include "gui/app/command_support.h"
#include "gui/document/job_queue.h"

namespace quiltwin {

class FolderCommands {
 public:
  // turn_in_window: turns an open photo upright in its own window's turn
  // (its jobs read its file).
  FolderCommands(CommandContext context, std::function<void(CDibDoc*)> turn_in_window)
      : c_(context), turn_in_window_(std::move(turn_in_window)) {}

  void turn_folder_upright(CDibDoc* doc);
  [[nodiscard]] bool busy() const { return jobs_.busy(); }
  // Whether the file's folder is the one being turned.
  [[nodiscard]] bool turning_folder_of(const std::string& path) const;
  JobQueue& jobs() { return jobs_; }

 private:
  CommandContext c_;
  std::function<void(CDibDoc*)> turn_in_window_;
  JobQueue jobs_;
  std::string folder_;  // the folder it turns, while it runs
};

}  // namespace quiltwin
