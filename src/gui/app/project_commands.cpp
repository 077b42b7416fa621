// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/project_commands.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

#include "core/app/app_options.h"
#include "core/project/join.h"
#include "gui/app/app_context.h"
#include "gui/app/messages.h"
#include "gui/app/window_context.h"
#include "gui/document/reason_text.h"
#include "gui/project/project_dialogs.h"
#include "gui/view/dib_view.h"

namespace quiltwin {

// The count is checked beside the flag, so a project whose list was emptied after an addition has
// nothing unsaved. The flag is set in add_frame_of's queued job, once the frame is really in the
// list, and cleared by save_project only when a grid was written.
bool ProjectCommands::unsaved() const { return frames_unsaved_ && c_.app.frames.count > 0; }

// Works in two steps: the dialog is asked at once, and the frame is taken later by a job in the
// document's own queue. The document can close during either step, so the guard is tested after
// the dialog and again in the job.
void ProjectCommands::add_frame_of(CDibDoc* doc, CDibView* active) {
  if (!doc) return;
  FrameList& frames = c_.app.frames;
  // Used both before the dialog and inside the job, so it is copied into the job and captures
  // nothing local to this function.
  auto full = [this] {
    c_.window.show_status(QString(QCoreApplication::translate("Quiltwin", "The project holds %1 frames, no more"))
                              .arg(FrameList::kCapacity),
                          4000);
  };
  // A full project is told before the user answers a dialog for nothing. The job relies on
  // add_frame's own result all the same, since other frames may join the list between this test
  // and its turn.
  if (frames.count >= FrameList::kCapacity) return full();
  // Asked now, before the frame is taken in the document's turn.
  const DocGuard guard(doc);
  CAddFrameDlg dialog(c_.app.options, doc->drop_logo, doc->drop_legend, c_.window.window_widget());
  // exec() runs an event loop of its own, in which the document may be closed; an accepted dialog
  // alone does not mean it is still there.
  if (dialog.exec() != QDialog::Accepted || !guard) return;
  const int logo = dialog.drop_logo(), legend = dialog.drop_legend();
  // The view is guarded apart from the document: its window may close before the job runs while
  // the document stays open in another.
  const QPointer<CDibView> view(active);
  doc->jobs().add_on_window(QCoreApplication::translate("Quiltwin", "adding the frame"),
                            [this, guard, view, logo, legend, full] {
                              if (!guard) return;
                              // The image's own options follow the choice, so its Save Frame does too.
                              guard->set_drop_logo(logo);
                              guard->set_drop_legend(legend);
                              Frame f = guard->frame(c_.window.frame_of(guard, view));
                              f.upright = shown_upright(guard, view);  // joined as it was shown
                              // A refused frame leaves frames_unsaved_ as it was, so the user is
                              // not asked to save a project that did not change.
                              if (!add_frame(c_.app.frames, f))
                                full();
                              else
                                frames_unsaved_ = true;
                            });
}

// Asks for the layout, then for the target, and hands the join to jobs_. The function returns
// while the join still runs, so all that the job needs is copied or shared, and the outcome is
// told by the job's last step.
void ProjectCommands::save_project() {
  // One join at a time. This test stands even though the menu action is disabled below, as it does
  // not depend on how the command was called.
  if (jobs_.busy()) {
    c_.window.show_status(QCoreApplication::translate("Quiltwin", "The project is being saved: wait for that first"),
                          4000);
    return;
  }
  QWidget* owner = c_.window.window_widget();
  CSaveProjectDlg dialog(c_.app.layout, c_.app.options, c_.app.frames.count, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const FrameList& frames = c_.app.frames;
  // An empty project gets the layout dialog but no file dialog: the name offered below comes from
  // entries[0], which must exist.
  if (frames.count == 0) return;
  QFileDialog files(owner);
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setNameFilters({QCoreApplication::translate("Quiltwin", "JPEG Files (*.jpg)"),
                        QCoreApplication::translate("Quiltwin", "All Files (*)")});
  files.setDefaultSuffix("jpg");
  files.selectFile(beside(shown_path(frames.entries[0].source_path), "", "grid"));
  // An accepted dialog without a file counts as cancelled, because first() needs a list that is
  // not empty.
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
  const QString output = files.selectedFiles().first();

  // The join runs on a thread of its own, from copies: the window stays
  // free, and Cancel stops it before the next frame, writing nothing.
  const FrameList list = frames;
  const ProjectLayout layout = c_.app.layout;
  const RenderOptions options = render_options(c_.app.options);
  const std::string target = native_path(output);
  // Shared between the progress dialog and the job, both of which outlive this function.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // The dialog may be gone before the join is, so each later use tests the pointer first.
  const QPointer<QProgressDialog> shown =
      progress_dialog(owner, "join_progress", QCoreApplication::translate("Quiltwin", "Project - Save"),
                      QCoreApplication::translate("Quiltwin", "Joining frames..."), list.count, cancel);
  // Both endings of the job, the last step and the failure handler, must enable the action again,
  // or it stays disabled after the join.
  c_.window.set_action_enabled(ActionId::SaveProjectAs, false);
  jobs_.add(
      JobKind::Write, QCoreApplication::translate("Quiltwin", "Joining frames..."),
      [=]() -> JobWork {
        return [=](const std::atomic<bool>& stop) -> JobDone {
          TransformControl control;
          // A plain pointer into the shared flag; the copy of cancel held by this lambda keeps it
          // alive for the whole join.
          control.cancel = cancel.get();
          // Shared, so that the last step can still read the report after this function has
          // returned.
          auto report = std::make_shared<JoinReport>(join_project(
              list, layout, options, target,
              [&](int index, int count) {
                // The join watches only cancel, while the queue asks through stop. Copying one
                // into the other here lets either end it.
                if (stop) *cancel = true;  // the window goes: stop before the next frame
                const QString title = QString::fromStdString(list.entries[index].title);
                // The join's thread must not touch widgets, so the progress goes to the window's
                // thread, with values copied rather than references into the job.
                post_to(owner, [shown, index, count, title] {
                  if (!shown) return;
                  shown->setLabelText(QString(QCoreApplication::translate("Quiltwin", "Frame %1 of %2: %3"))
                                          .arg(index + 1)
                                          .arg(count)
                                          .arg(title));
                  // The index counts from 0, so the bar shows the frames already done: at index 0
                  // of 5 the label reads "Frame 1 of 5" and the bar stands at 0.
                  shown->setValue(index);
                });
              },
              control));
          return [this, report, shown, output] {
            if (shown) shown->close();
            c_.window.set_action_enabled(ActionId::SaveProjectAs, true);
            // Leaves before frames_unsaved_ is cleared, so a cancelled project still counts as
            // unsaved.
            if (report->cancelled) {
              c_.window.show_status(
                  QCoreApplication::translate("Quiltwin", "Save Project As cancelled: nothing was written"), 4000);
              return;
            }
            // A written grid may still have failures or notes, so the status line does not end the
            // step: the box below tells them.
            if (report->written) {
              c_.window.show_status(
                  QString(QCoreApplication::translate("Quiltwin", "Saved %1")).arg(QFileInfo(output).fileName()), 4000);
              frames_unsaved_ = false;
            }
            // One box for all there is to say.
            QStringList said;
            if (report->reason) said << reason_text(report->reason);
            if (!report->failures.empty())
              said << QCoreApplication::translate("Quiltwin", "These frames could not be placed as asked:\n\n") +
                          join_issues_text(report->failures);
            if (!report->failures.empty() && !report->written)
              said << QString(QCoreApplication::translate("Quiltwin", "Nothing was written to %1.")).arg(output);
            if (!report->notes.empty()) said << join_issues_text(report->notes);
            // The first text collected becomes the heading and the others follow it, parted by
            // blank lines. With a reason and notes but no failures, the reason is the heading and
            // the notes stand below; with notes alone, they are the heading.
            if (!said.isEmpty()) show_information(said.first(), said.mid(1).join("\n\n"));
          };
        };
      },
      [this, shown](const QString& message) {
        // Reached instead of the last step when the job itself fails, so it has to close the
        // progress and enable the action too. The project stays unsaved.
        if (shown) shown->close();
        c_.window.set_action_enabled(ActionId::SaveProjectAs, true);
        show_information(QCoreApplication::translate("Quiltwin", "Cannot save the project"), message);
      });
}

}  // namespace quiltwin
