// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that work on a photo's file or on the project, by subject:
// each is a job of its document (or of the project, or of the folder) and
// starts nowhere else. They speak to the main window through
// WindowContext, and to the application through AppContext.
#pragma once

#include "gui/app/command_support.h"
#include "gui/app/file_commands.h"
#include "gui/app/folder_commands.h"
#include "gui/app/photo_file_commands.h"
#include "gui/app/project_commands.h"
#include "gui/app/turn_commands.h"

namespace quiltwin {

class DocumentCommands {
 public:
  DocumentCommands(AppContext& app, WindowContext& window);
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  FileCommands files;
  PhotoFileCommands photos;
  ProjectCommands project;
  FolderCommands folder;
  TurnCommands turns;
};

}  // namespace quiltwin
