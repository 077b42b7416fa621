// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on a photo and its file: stepping through its folder,
// saving its frame, reading it again, copying, printing and pasting, the
// question before it closes, and Photo Info. Each runs as a job of the
// photo's document, after those given before it.
#pragma once

#include <QString>

#include <functional>

#include "core/app/folder.h"
#include "core/document/dib.h"
#include "core/document/frame.h"
#include "gui/app/command_support.h"

namespace quiltwin {

class FileCommands {
 public:
  explicit FileCommands(CommandContext context) : c_(context) {}

  // Shows another photo of the document's folder in its windows; a
  // modified picture asks first.
  // wrap: past the last photo to the first, as a slideshow goes.
  void step(CDibDoc* doc, Step step, bool wrap = false);
  // Shows the photo at path (of the document's folder, chosen in its
  // strip) in the document's windows.
  void show_photo(CDibDoc* doc, const std::string& path);
  // Asks for a target in the document's turn, then saves the frame of
  // active (or of the document's active view) there.
  void save_frame_as(CDibDoc* doc, CDibView* active);
  // Saves the frame to target as the document's next job; a failure shows
  // "Cannot save image" and leaves target as it was, and the document stays
  // modified. Documents showing target reload. then runs after a success.
  // view: the one the frame was drawn on, which says whether the picture
  // is shown upright (without one, the Preference does).
  void save(CDibDoc* doc, const CropRect& frame, const QString& target, std::function<void()> then = {},
            CDibView* view = nullptr);
  // Reads the document's file again and shows it.
  void reload(CDibDoc* doc);
  // Every document showing a file just written shows it anew, and those
  // of its folder list it.
  void reload_showing(const QString& target);
  // Copy and Print take the full bitmap, after the full decode.
  void copy(CDibView* view);
  void print(CDibView* view);
  void print_preview(CDibView* view);
  // The pasted bitmap replaces the document's picture, after the work
  // before it (a turn would show its result over it); none changes nothing.
  void paste(CDibDoc* doc, DibHandle bitmap);
  // Whether the document may close now: asks "Save changes to %1?" when
  // modified, and waits for the answer. Yes saves the frame as the
  // document's next job and answers false; then runs once that save has
  // succeeded.
  [[nodiscard]] bool can_close(CDibDoc* doc, std::function<void()> then);
  // View > Photo Info: read in the document's turn, shown in a window of
  // its own.
  void show_photo_info(CDibDoc* doc);

 private:
  // then(view) in the view's document turn, once the full bitmap is there,
  // the queue waiting until the hold it is given goes; says why not when
  // the full bitmap cannot be had (what: "copy", "print").
  // The document's next step: to chosen, or as far as its gathered steps ask.
  void queue_step(CDibDoc* doc, const std::string& chosen);
  void with_full_picture(CDibView* view, const QString& what, std::function<void(CDibView*, QueueHold)> then);
  void finish_save(const DocGuard& doc, const QString& target, const QString& source, const SaveResult& result,
                   const std::function<void()>& then);

  CommandContext c_;
};

}  // namespace quiltwin
