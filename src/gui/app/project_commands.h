// SPDX-License-Identifier: GPL-3.0-or-later
// The project's commands: adding a photo's frame to it, and joining its
// frames into one grid beside the window, with progress and Cancel.
#pragma once

#include "gui/app/command_support.h"
#include "gui/document/job_queue.h"

namespace quiltwin {

class ProjectCommands {
 public:
  explicit ProjectCommands(CommandContext context) : c_(context) {}

  // Asks for the frame's logo and legend, then adds the frame of active to
  // the project in the document's turn (as the jobs before it leave it).
  void add_frame_of(CDibDoc* doc, CDibView* active);
  // Asks for the layout and the target and joins the project's frames.
  void save_project();
  // Frames were added to the project and not yet saved into a grid.
  [[nodiscard]] bool unsaved() const;
  // Whether the join runs.
  [[nodiscard]] bool joining() const { return jobs_.busy(); }
  JobQueue& jobs() { return jobs_; }

 private:
  CommandContext c_;
  JobQueue jobs_;
  bool frames_unsaved_ = false;  // frames added since the project was last saved into a grid
};

}  // namespace quiltwin
