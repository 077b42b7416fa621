// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a photo's file in place without loss, as a job of its document:
// a turn that would leave out an edge ends, asks, and the answer queues
// the trimmed turn; a damaged photo is never replaced by its re-encoding,
// and may be turned into a new file instead.
#pragma once

#include <string>

#include "core/transform/rotate.h"
#include "gui/app/command_support.h"

namespace quiltwin {

class FileCommands;
class FolderCommands;

class TurnCommands {
 public:
  TurnCommands(CommandContext context, FileCommands& files, const FolderCommands& folder)
      : c_(context), files_(files), folder_(folder) {}

  // Turns the document's file in place (asking first when an edge must be
  // trimmed) and shows it again; not while its folder is being turned.
  void rotate(CDibDoc* doc, Rotation rotation);
  // The turn in the document's turn, from the file as the jobs before it
  // left it: two turns turn twice. next: before anything else queued.
  void queue(CDibDoc* doc, Rotation rotation, bool trim, bool next);
  // Image > Save Turned As: the turn into a new file asked for (beside the
  // photo, "-turned"), a partial block group at an edge left out when it
  // must be; the photo stays as it is.
  void save_turned_as(CDibDoc* doc, Rotation rotation);

 private:
  // After a turn found that it must trim: the question, then the trimmed
  // turn if the answer is yes.
  void ask_trim(const DocGuard& doc, Rotation rotation, const JpegInfo& info, const RotationPlan& trimmed);
  // After a turn refused to replace a damaged photo: the offer of a new file.
  void offer_new_file(const DocGuard& doc, const std::string& path, Rotation rotation, bool trim, const QString& why);

  // The turn written to target as a job of the document, after what is
  // queued (next: before it). offered: the new file offered for a damaged
  // photo, which says so first, and shown in a window of its own after.
  void write_turned(const DocGuard& doc, const std::string& path, Rotation rotation, bool trim, const QString& target,
                    bool next, bool offered);

  CommandContext c_;
  FileCommands& files_;
  const FolderCommands& folder_;
};

}  // namespace quiltwin
