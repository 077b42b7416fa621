// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/file_commands.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/app/app_options.h"
#include "core/document/decode.h"
#include "core/document/photo_info.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "gui/app/app_context.h"
#include "gui/app/messages.h"
#include "gui/app/window_context.h"
#include "gui/document/photo_info_text.h"
#include "gui/document/reason_text.h"
#include "gui/view/dib_view.h"
#include "gui/view/fitting.h"
#include "gui/view/photo_info_dialog.h"

namespace quiltwin {
namespace {

// Copy and Print take the full bitmap: after the full decode, in the
// document's turn; false, after saying why, when it could not be had.
[[nodiscard]] bool full_picture_for(CDibDoc* doc, const QString& what) {
  if (!doc->is_reduced()) return doc->has_dib();
  show_information(QString(QCoreApplication::translate("Quiltwin", "Cannot %1 the photo")).arg(what),
                   doc->path_name() +
                       QCoreApplication::translate("Quiltwin", ": the full picture could not be read: ") +
                       doc->full_error());
  return false;
}

}  // namespace

bool FileCommands::can_close(CDibDoc* doc, std::function<void()> then) {
  if (!doc->is_modified()) return true;
  switch (ask_save_changes(doc->title())) {
    case QMessageBox::No:
      return true;
    case QMessageBox::Yes: {
      // What is saved is the frame: never onto the photo itself unasked.
      const QString target = ask_target_now(c_.window.window_widget(), beside(doc->path_name(), "-frame"),
                                            QCoreApplication::translate("Quiltwin", "Save As"));
      if (target.isEmpty()) return false;
      const DocGuard guard(doc);
      save(doc, c_.window.frame_of(doc), target, [guard, target, then = std::move(then)] {
        if (!guard) return;
        guard->rename(target);
        if (then) then();
      });
      return false;
    }
    default:
      return false;
  }
}

void FileCommands::step(CDibDoc* doc, Step step, bool wrap) {
  if (!doc || doc->native_path().empty()) return;
  CDibDoc::StepsWaiting& w = doc->steps;
  w.wrap = wrap;
  if (step == Step::First || step == Step::Last) {
    w.absolute = true;
    w.to = step;
    w.count = 0;
  } else {
    w.count += step == Step::Next ? 1 : -1;
  }
  if (w.queued) return;  // taken with the step under way, when it ends
  const DocGuard guard(doc);
  // What the window showed goes: asked before the step is queued; a Yes
  // saves first and steps after.
  if (!can_close(doc, [this, guard] {
        if (guard && guard->steps.any() && !guard->steps.queued) queue_step(guard, {});
      }))
    return;
  queue_step(doc, {});
}

void FileCommands::show_photo(CDibDoc* doc, const std::string& path) {
  if (!doc || doc->native_path().empty() || path == doc->native_path()) return;
  const DocGuard guard(doc);
  if (!can_close(doc, [this, guard, path] {
        if (guard) queue_step(guard, path);
      }))
    return;
  doc->steps = {};  // the photo chosen, not where keys were going
  queue_step(doc, path);
}

void FileCommands::queue_step(CDibDoc* doc, const std::string& chosen) {
  doc->steps.queued = true;
  doc->jobs().cancel_background();  // the photo shown now goes
  const DocGuard guard(doc);
  doc->jobs().add(
      JobKind::Read, QCoreApplication::translate("Quiltwin", "Reading the next photo..."),
      [this, guard, chosen]() -> JobWork {
        if (!guard) return {};
        // The steps gathered until now; those asked meanwhile come after.
        const CDibDoc::StepsWaiting taken = guard->steps;
        guard->steps = {};
        guard->steps.queued = true;
        if (guard->native_path().empty() || guard->is_modified() || (chosen.empty() && !taken.any())) {
          guard->steps.queued = false;
          return {};
        }
        const std::string path = guard->native_path();
        const QSize room = c_.window.photo_room();
        return [this, guard, path, taken, chosen, room](const std::atomic<bool>& cancel) -> JobDone {
          const std::string folder = folder_of(path);
          const std::string name = name_of(path);
          auto photos = std::make_shared<std::vector<std::string>>(jpeg_files_in_order(list_folder(folder)));
          // Where the steps lead: First or Last, then as many onward or back.
          std::string next = chosen.empty() ? name : name_of(chosen);
          if (chosen.empty() && taken.absolute) next = step_to(*photos, name, taken.to);
          const Step onward = taken.count < 0 ? Step::Previous : Step::Next;
          for (int i = 0; chosen.empty() && i < std::abs(taken.count) && !next.empty(); ++i) {
            const std::string further = step_to(*photos, next, onward);
            if (further.empty()) break;
            next = further;
          }
          if (next == name && chosen.empty()) next = step_to(*photos, name, onward);
          if (next.empty() && taken.wrap && !photos->empty() && photos->front() != name) next = photos->front();
          // Files that do not open are stepped over, so one of them does not
          // stop the walk through the folder; the status bar names them.
          QStringList skipped;
          auto shown = std::make_shared<DecodeResult>();
          std::string target;
          TransformControl control;
          control.cancel = &cancel;
          const Step beyond =
              !chosen.empty() || taken.count == 0 ? (taken.to == Step::Last ? Step::Previous : Step::Next) : onward;
          for (; !next.empty() && !cancel; next = step_to(*photos, next, beyond)) {
            target = folder + "/" + next;
            // Read ahead: shown at once.
            if (std::optional<DecodeResult> ready = guard ? guard->read_ahead().take(target, room) : std::nullopt)
              *shown = std::move(*ready);
            else
              *shown = decode_for_window(target, room, control);
            if (shown->dib) break;
            skipped << shown_path(next) + " (" + reason_text(shown->reason) + ")";
            if (next == name || !chosen.empty()) break;  // back where it started, or the one chosen
          }
          const int direction = !chosen.empty()    ? 0
                                : taken.count != 0 ? (taken.count > 0 ? 1 : -1)
                                                   : (taken.to == Step::Last ? -1 : 1);
          return [this, guard, target, shown, skipped, photos, room, direction] {
            if (!guard) return;
            const bool found = shown->dib != nullptr;
            if (found && c_.window.show_in(guard, target, std::move(*shown), true)) {
              c_.app.add_recent_file(guard->path_name());
              guard->decode_full_in_background();  // the reduced first look is made whole beside it
              guard->steps.direction = direction;
              guard->read_ahead().around(target, *photos, direction, room);
            }
            if (!skipped.isEmpty())
              c_.window.show_status(
                  QCoreApplication::translate("Quiltwin", "Skipped, cannot be opened: ") + skipped.join(", "), 8000);
            else if (!found)  // nowhere to go
              c_.window.show_status(
                  direction >= 0 ? QCoreApplication::translate("Quiltwin", "This is the last photo in the folder")
                                 : QCoreApplication::translate("Quiltwin", "This is the first photo in the folder"),
                  4000);
            // Steps asked while this one was under way go on from here.
            guard->steps.queued = false;
            if (guard->steps.any()) queue_step(guard, {});
          };
        };
      },
      [guard](const QString& why) {
        if (guard) guard->steps = {};  // the next key steps again
        show_information(why);
      });
}

void FileCommands::save_frame_as(CDibDoc* doc, CDibView* active) {
  if (!doc) return;
  const DocGuard guard(doc);
  const QPointer<CDibView> view(active);
  // The target is asked for in its turn, when the photo and its frame are
  // as the jobs before it left them.
  doc->jobs().add_question(QCoreApplication::translate("Quiltwin", "Saving the frame..."),
                           [this, guard, view](const QueueHold& hold) {
                             if (!guard) return;
                             // A new document has no photo: its proposal is the folder's.
                             const bool none = guard->path_name().isEmpty();
                             ask_target(c_.window.window_widget(),
                                        beside(none ? QString("frame.jpg") : guard->path_name(), none ? "" : "-frame"),
                                        QString(), [this, guard, view, hold](const QString& target) {
                                          if (guard && !target.isEmpty())
                                            save(guard, c_.window.frame_of(guard, view), target, {}, view);
                                        });
                           });
}

void FileCommands::save(CDibDoc* doc, const CropRect& crop, const QString& target, std::function<void()> then,
                        CDibView* view) {
  // The frame and options as they are now; the document may change while
  // the file is written.
  Frame frame = doc->frame(crop);
  frame.upright = shown_upright(doc, view);  // its logo and legend as the picture is shown
  if (frame.source_path.empty()) {           // a new window: a frame is cut from a photo's file
    show_information(
        QCoreApplication::translate("Quiltwin", "Cannot save image"),
        target + QCoreApplication::translate("Quiltwin", ": this window shows no photo file to cut the frame from"));
    return;
  }
  RenderOptions options = render_options(c_.app.options);
  options.keep_orientation = true;  // framed on the picture as shown: it must show so
  const std::string native = native_path(target);
  const DocGuard guard(doc);
  doc->jobs().add_next(
      JobKind::Write,
      QString(QCoreApplication::translate("Quiltwin", "Saving %1...")).arg(QFileInfo(target).fileName()),
      [this, guard, frame, options, native, target, then]() -> JobWork {
        return [=](const std::atomic<bool>& cancel) -> JobDone {
          TransformControl control;
          control.cancel = &cancel;
          auto result = std::make_shared<SaveResult>(save_frame(frame, options, native, "", control));
          return [=] { finish_save(guard, target, shown_path(frame.source_path), *result, then); };
        };
      });
}

void FileCommands::finish_save(const DocGuard& doc, const QString& target, const QString& source,
                               const SaveResult& result, const std::function<void()>& then) {
  if (!result.ok) {
    // The document keeps what the save did not write: closing asks again.
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", native_path(target).c_str(), describe_failure(result).c_str()));
    show_information(QCoreApplication::translate("Quiltwin", "Cannot save image"),
                     target + ": " + save_failure_text(result));
    return;
  }
  if (doc) doc->set_modified(false);
  const QString saved = QString(QCoreApplication::translate("Quiltwin", "Saved %1")).arg(QFileInfo(target).fileName());
  if (!result.damage_outside)
    c_.window.show_status(saved, 4000);
  else  // the photo itself is damaged: said where it is read
    show_information(saved, damage_outside_text(source, result.damage_outside));
  reload_showing(target);
  if (doc && then) then();
}

void FileCommands::reload_showing(const QString& target) {
  const QString written = QFileInfo(target).canonicalFilePath();
  for (CDibDoc* other : c_.app.documents())
    if (QFileInfo(other->path_name()).canonicalFilePath() == written) reload(other);
  folder_changed(c_.app.documents(), folder_of(native_path(target)));
}

void FileCommands::reload(CDibDoc* doc) {
  doc->jobs().cancel_background();
  const DocGuard guard(doc);
  doc->jobs().add(JobKind::Read, QString(QCoreApplication::translate("Quiltwin", "Reading %1...")).arg(doc->title()),
                  [this, guard]() -> JobWork {
                    if (!guard) return {};
                    const std::string path = guard->native_path();
                    return [this, guard, path](const std::atomic<bool>& cancel) -> JobDone {
                      TransformControl control;
                      control.cancel = &cancel;
                      auto decoded = std::make_shared<DecodeResult>(decode_jpeg_file(path, control));
                      return [this, guard, path, decoded] {
                        if (guard) static_cast<void>(c_.window.show_in(guard, path, std::move(*decoded), false));
                      };
                    };
                  });
}

void FileCommands::paste(CDibDoc* doc, DibHandle bitmap) {
  if (!doc || !bitmap) return;
  auto shared = std::make_shared<DibHandle>(std::move(bitmap));
  const DocGuard guard(doc);
  doc->jobs().add_on_window("pasting", [this, guard, shared] {
    if (!guard) return;
    guard->replace_image(std::move(*shared));
    c_.window.update_damage_notice();
  });
}

void FileCommands::with_full_picture(CDibView* v, const QString& what, std::function<void(CDibView*, QueueHold)> then) {
  if (!v) return;
  const QPointer<CDibView> view(v);
  v->document()->jobs().add_question(what + "ing", [view, what, then = std::move(then)](const QueueHold& hold) {
    if (view && full_picture_for(view->document(), what)) then(view, hold);
  });
}

void FileCommands::copy(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "copy"), [this](CDibView* view, const QueueHold&) {
    view->copy_image();
    c_.window.update_clipboard_actions();
  });
}

void FileCommands::print(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "print"), [this](CDibView* view, const QueueHold& hold) {
    auto* dialog = new QPrintDialog(c_.window.printer(), c_.window.window_widget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CDibView> alive(view);
    // The photo's queue waits until the dialog is answered: the picture
    // printed is the one it was opened on.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, alive, hold](int result) {
      if (result == QDialog::Accepted && alive) alive->print_to(c_.window.printer());
    });
    dialog->open();
  });
}

void FileCommands::print_preview(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "print"), [this](CDibView* view, const QueueHold& hold) {
    auto* preview = new QPrintPreviewDialog(c_.window.printer(), c_.window.window_widget());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CDibView> alive(view);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview, [alive](QPrinter* p) {
      if (alive) alive->print_to(p);
    });
    QObject::connect(preview, &QDialog::finished, preview, [hold](int) {});
    preview->open();
  });
}

void FileCommands::show_photo_info(CDibDoc* doc) {
  if (!doc || doc->native_path().empty()) return;
  const std::string path = doc->native_path();
  const DocGuard guard(doc);
  doc->jobs().add(JobKind::Read, QCoreApplication::translate("Quiltwin", "Reading the photo's information..."),
                  [this, guard, path]() -> JobWork {
                    return [this, guard, path](const std::atomic<bool>&) -> JobDone {
                      auto info = std::make_shared<PhotoInfo>(read_photo_info(path));
                      return [this, guard, info] {
                        if (!guard) return;
                        // A window of its own, beside the photo: nothing waits for it.
                        QDialog* box = make_photo_info_dialog(*info, guard->title(), shown_tag_of(guard),
                                                              c_.window.window_widget());
                        box->show();
                      };
                    };
                  });
}

}  // namespace quiltwin
