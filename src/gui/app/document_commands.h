// The commands that work on a photo's file or on the project: each is a job
// of its document (or of the project) and starts nowhere else. The main
// window gives them; they ask it the questions and show it the results.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "core/app/folder.h"
#include "core/document/dib.h"
#include "core/document/frame.h"
#include "core/vocabulary/operation.h"
#include "gui/document/job_queue.h"

namespace quiltwin {

class AppContext;
class CDibDoc;
class CDibView;
class CMainFrame;

class DocumentCommands {
 public:
  // Frames were added to the project and not yet saved into a grid.
  [[nodiscard]] bool project_unsaved() const;
  DocumentCommands(AppContext* app, CMainFrame* frame) : app_(app), frame_(frame) {}

  // Shows another photo of the document's folder in its windows.
  void step(CDibDoc* doc, Step step);
  // Turns the document's file in place without loss (asking first when an
  // edge must be trimmed) and shows it again.
  void rotate(CDibDoc* doc, Rotation rotation);
  // Asks for a target (in its turn) and saves the frame of active (or of
  // the document's active view) there.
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
  // Copy and Print take the full bitmap, after the full decode.
  void copy(CDibView* view);
  void print(CDibView* view);
  void print_preview(CDibView* view);
  // The pasted bitmap replaces the document's picture, after the work
  // before it (a turn would show its result over it); none changes nothing.
  void paste(CDibDoc* doc, DibHandle bitmap);
  // Adds the frame of active to the project, in the document's turn.
  void add_frame_of(CDibDoc* doc, CDibView* active);
  // Asks for the layout and the target and joins the project's frames.
  void save_project();

  // Whether the document may close now: asks "Save changes to %1?" when
  // modified. Yes saves the frame as the document's next job and answers
  // false; then runs once that save has succeeded.
  [[nodiscard]] bool can_close(CDibDoc* doc, std::function<void()> then);

  // Whether the project's join runs.
  [[nodiscard]] bool joining() const { return project_jobs_.busy(); }

  // Image > Turn Folder Upright: every photo of doc's folder stored turned
  // is turned as its tag asks, in place, beside the window, with progress
  // and Cancel. Photos open in a window turn in their own window's turn.
  void turn_folder_upright(CDibDoc* doc);
  [[nodiscard]] bool turning_folder() const { return folder_jobs_.busy(); }

  // View > Photo Info: read in the document's turn, shown in a dialog.
  void show_photo_info(CDibDoc* doc);

 private:
  // then(view) in the view's document turn, once the full bitmap is there;
  // says why not when it cannot be had (what: "copy", "print").
  void with_full_picture(CDibView* view, const QString& what, std::function<void(CDibView*)> then);
  void queue_rotation(CDibDoc* doc, Rotation rotation, bool trim, bool next);
  void reload_showing(const QString& target);
  void turn_elsewhere(CDibDoc* doc, const std::string& path, Rotation rotation, bool trim, const std::string& why);
  void finish_save(CDibDoc* doc, const QString& target, const SaveResult& result, const std::function<void()>& then);

  AppContext* app_;
  CMainFrame* frame_;
  JobQueue project_jobs_;        // the join
  JobQueue folder_jobs_;         // Turn Folder Upright
  std::string turning_folder_;   // the folder it turns, while it runs
  bool frames_unsaved_ = false;  // frames added since the project was last saved into a grid
};

}  // namespace quiltwin
