// SPDX-License-Identifier: GPL-3.0-or-later
// The everyday commands on a photo's file while looking through its folder:
// to the trash, renamed, moved or copied to another folder. Each asks what
// it needs before it is queued, then runs as a job of the photo's document
// on the file shown when it was asked, refusing one that has since taken
// its name. A photo that leaves its folder makes way for the next one.
#pragma once

#include <functional>
#include <string>

#include "core/files/file_moves.h"
#include "gui/app/command_support.h"

namespace quiltwin {

class FileCommands;

class PhotoFileCommands {
 public:
  PhotoFileCommands(CommandContext context, FileCommands& files) : c_(context), files_(files) {}

  // Delete: to the desktop's trash, after a question (unless the user said
  // not to ask again); never deleted outright.
  void move_to_trash(CDibDoc* doc);
  // F2: a new name in its folder; a name another file has is refused.
  void rename(CDibDoc* doc);
  // To a folder asked for (the last one offered), under its own name.
  void move_to_folder(CDibDoc* doc);
  void copy_to_folder(CDibDoc* doc);

 private:
  // work on the photo's file beside the window, then done with its result
  // on the window's thread; what: the status while it runs.
  using Work = std::function<FileMove(const std::string& path)>;
  using Done = std::function<void(const DocGuard& doc, const std::string& path, const FileMove& result,
                                  const std::string& neighbour)>;
  void queue(CDibDoc* doc, const QString& what, Work work, Done done);
  // The photo left its folder: the neighbour is shown, or without one its
  // windows close.
  void photo_gone(const DocGuard& doc, const std::string& neighbour);
  [[nodiscard]] QString ask_folder(const QString& title);

  CommandContext c_;
  FileCommands& files_;
};

}  // namespace quiltwin
