/*
 * Carries out the commands on open photos, on the project and on a whole folder. Most queue a job
 * in three stages: a start step that runs on the window in the job's turn and may ask the user, a
 * work step that gets a cancel flag and touches files, and a done step that shows the outcome on
 * the window. A document's commands share its own queue, so a later one finds the file and frame
 * as earlier ones left them. Joining the project and turning a folder have queues of their own.
 */
#include "gui/app/document_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/app/app_options.h"
#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/document/photo_info.h"
#include "core/files/safe_output.h"
#include "core/messages/reasons.h"
#include "core/project/join.h"
#include "core/transform/jpeg_transform.h"
#include "core/transform/rotate.h"
#include "gui/app/app_context.h"
#include "gui/app/main_frame.h"
#include "gui/app/messages.h"
#include "gui/document/dib_doc.h"
#include "gui/project/project_dialogs.h"
#include "gui/view/dib_view.h"

namespace quiltwin {
namespace {

// The turn that shows doc upright, as view (or, without one, the
// Preference) shows it; none when it is shown as stored.
Rotation shown_upright(CDibDoc* doc, CDibView* view) {
  // A view's tag is 1 when it shows the photo as stored. Without a view the ShowUpright setting
  // decides, and it counts as on while it has never been written.
  const bool upright = view ? view->tag() != 1 : QSettings().value("ShowUpright", true).toBool();
  return upright ? rotation_for_orientation(doc->orientation()) : Rotation::None;
}

// A progress window of long work beside the window, which it does not
// block: Cancel raises cancel; it closes itself when the work's end says.
QPointer<QProgressDialog> progress_dialog(QWidget* owner, const char* name, const QString& title, const QString& text,
                                          int maximum, const std::shared_ptr<std::atomic<bool>>& cancel) {
  // A maximum of 0 gives Qt's busy bar, which the folder command uses until it knows how many
  // photos there are.
  auto* progress = new QProgressDialog(text, QCoreApplication::translate("Quiltwin", "&Cancel"), 0, maximum, owner);
  progress->setObjectName(name);
  progress->setWindowTitle(title);
  progress->setWindowModality(Qt::NonModal);
  progress->setMinimumDuration(0);
  // Without these two the dialog would reset and hide itself on reaching its maximum, while the
  // done step that closes it is still to come.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  // Closing deletes the dialog, so callers keep the QPointer and test it before they use it.
  progress->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda owns a share of the flag, so the dialog and the work may end in either order.
  QObject::connect(progress, &QProgressDialog::canceled, owner, [cancel] { *cancel = true; });
  progress->show();
  return progress;
}

// "12 pixels at the right edge and 5 at the bottom".
QString trimmed_edges(const JpegInfo& info, const RotationPlan& plan) {
  // For a photo of 1000 x 750 pixels of which the plan uses 992 x 736, right is 8 and bottom is
  // 14.
  const int right = info.width - static_cast<int>(plan.used_width);
  const int bottom = info.height - static_cast<int>(plan.used_height);
  auto pixels = [](int n) {
    return QString(n == 1 ? QCoreApplication::translate("Quiltwin", "1 pixel")
                          : QCoreApplication::translate("Quiltwin", "%1 pixels"))
        .arg(n);
  };
  if (right && bottom)
    return QString(QCoreApplication::translate("Quiltwin", "%1 at the right edge and %2 at the bottom"))
        .arg(pixels(right))
        .arg(bottom);
  if (right) return pixels(right) + QCoreApplication::translate("Quiltwin", " at the right edge");
  return pixels(bottom) + QCoreApplication::translate("Quiltwin", " at the bottom edge");
}

// Copy and Print take the full bitmap: after the full decode, in the
// document's turn; false, after saying why, when it could not be had.
[[nodiscard]] bool full_picture_for(CDibDoc* doc, const QString& what) {
  // A window without a picture answers false with no message; the message is for a photo whose
  // reduced picture is shown but whose full one could not be read.
  if (!doc->is_reduced()) return doc->has_dib();
  show_information(QString(QCoreApplication::translate("Quiltwin", "Cannot %1 the photo")).arg(what),
                   doc->path_name() +
                       QCoreApplication::translate("Quiltwin", ": the full picture could not be read: ") +
                       doc->full_error());
  return false;
}

// The save dialog: JPEG and All Files, existing folders only, and a
// question before an existing file is replaced.
// A new name beside the photo ("photo-frame.jpg", then "-2" ...), never the
// photo itself: Enter in the dialog must not replace it.
QString beside(const QString& photo, const char* suffix, const std::string& stem = {}) {
  const std::string native = native_path(photo);
  const std::string folder = folder_of(native);
  // A given stem replaces the photo's own: the project proposes "grid" with an empty suffix.
  const std::string name = unused_name(list_folder(folder), stem.empty() ? stem_of(native) : stem, suffix);
  return shown_path(folder + "/" + name);
}

// Returns an empty string when the user cancels, which the callers take as "do nothing".
QString ask_target(const QString& proposed, const QString& title) {
  QFileDialog dialog(nullptr, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QCoreApplication::translate("Quiltwin", "JPEG Files (*.jpg)"),
                         QCoreApplication::translate("Quiltwin", "All Files (*)")});
  dialog.setDefaultSuffix("jpg");
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

}  // namespace

// Whether the document may close now: asks "Save changes to %1?" when
// modified. Yes saves the frame as the document's next job and answers
// false; then runs once that save has succeeded.
bool DocumentCommands::can_close(CDibDoc* doc, std::function<void()> then) {
  if (!doc->is_modified()) return true;
  switch (ask_save_changes(doc->title())) {
    case QMessageBox::No:
      return true;
    case QMessageBox::Yes: {
      // What is saved is the frame: never onto the photo itself unasked.
      const QString target =
          ask_target(beside(doc->path_name(), "-frame"), QCoreApplication::translate("Quiltwin", "Save As"));
      // Giving up the file name counts as Cancel: the document stays open and modified, and then
      // is dropped.
      if (target.isEmpty()) return false;
      // then moves into the save's own completion, after the rename, so a failed save runs
      // neither.
      save(doc, frame_->frame_of(doc), target, [doc, target, then = std::move(then)] {
        doc->rename(target);
        if (then) then();
      });
      // False even for Yes: the save has only been queued, and going on with the close is left to
      // then.
      return false;
    }
    default:
      return false;
  }
}

// Holds back only photos whose parent folder is the one being turned; both sides are cut with
// parent_path, so they compare alike. turn_folder_upright queues its own turns straight through
// queue_rotation, without this test.
void DocumentCommands::rotate(CDibDoc* doc, Rotation rotation) {
  // Turn Folder Upright may be replacing this very file on another thread.
  if (doc && !doc->native_path().empty() && folder_jobs_.busy() &&
      std::filesystem::path(doc->native_path()).parent_path() == turning_folder_) {
    frame_->statusBar()->showMessage(
        QString(
            QCoreApplication::translate("Quiltwin", "%1 is being turned with its folder: turn it when that is done"))
            .arg(doc->title()),
        4000);
    return;
  }
  queue_rotation(doc, rotation, false, false);
}

// The turn reads the file as the jobs before it left it: two turns turn
// twice. A turn that must trim asks first, and its trimmed turn comes next.
void DocumentCommands::queue_rotation(CDibDoc* doc, Rotation rotation, bool trim, bool next) {
  // trim allows partial blocks at the edges to be cut off; next puts the job ahead of those
  // waiting.
  if (!doc || doc->native_path().empty()) return;
  doc->jobs().cancel_background();  // the picture shown now goes
  auto start = [this, doc, rotation, trim]() -> JobWork {
    // Tested again in the job's turn, because jobs ahead of it may have changed what the document
    // holds. An empty JobWork ends the job.
    if (!doc->has_dib() || doc->native_path().empty()) return {};
    const std::string path = doc->native_path();
    const RenderOptions written = render_options(app_->options);
    const bool keep_date = QSettings().value("KeepDateWhenTurning", true).toBool();
    return [this, doc, path, rotation, trim, written, keep_date](const std::atomic<bool>& cancel) -> JobDone {
      const QString name = shown_path(path);
      // The header is read from the file anew, since an earlier turn may have swapped its width
      // and height.
      const JpegInfo info = read_jpeg_info(path);
      if (!info.ok)
        return [name, why = plain_reason(info.message)] {
          show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                           name + ": " + QString::fromStdString(why));
        };
      // First the plan that loses nothing, then one that trims. If trimming does not help either,
      // the refusal shown is that of the lossless plan.
      if (!trim && !plan_rotation_of(info, rotation, false).valid) {
        const RotationPlan trimmed = plan_rotation_of(info, rotation, true);
        if (!trimmed.valid)
          return [name, why = plan_rotation_of(info, rotation, false).refusal] {
            show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                             name + ": " + QString::fromStdString(why));
          };
        // Nothing has been written yet: the question runs as the done step, and only Ok queues a
        // second job with trim set. That job goes to the front, so of two quick turns the trimmed
        // first one still comes before the second.
        return [this, doc, rotation, info, trimmed] {
          // A photo of one component is coded in single 8 x 8 blocks whatever its sampling
          // factors, so the header's block size, 16 x 16 for instance, would overstate it.
          const QString text =
              QString(QCoreApplication::translate("Quiltwin",
                                                  "%1 can be turned without loss only in whole blocks of %2 x %3 "
                                                  "pixels.\n%4 would be left out.\n\n%5 anyway?"))
                  .arg(doc->title())
                  .arg(info.components == 1 ? 8 : info.block_width)
                  .arg(info.components == 1 ? 8 : info.block_height)
                  .arg(trimmed_edges(info, trimmed))
                  .arg(rotation == Rotation::FlipHorizontal || rotation == Rotation::FlipVertical
                           ? QCoreApplication::translate("Quiltwin", "Flip")
                           : QCoreApplication::translate("Quiltwin", "Rotate"));
          // Cancel is the default, so Enter does not cut anything off.
          if (QMessageBox::question(frame_, kAppCaption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Ok)
            queue_rotation(doc, rotation, true, true);
        };
      }
      TransformControl control;
      control.cancel = &cancel;
      control.keep_date = keep_date;
      auto done = std::make_shared<std::pair<TransformResult, DecodeResult>>();
      // Source and destination are the same file, which is what makes source_kept possible for a
      // damaged photo.
      done->first = rotate_jpeg_file(path, path, rotation, trim, "", written.coding, written.copy, control);
      // Decoded here, still off the window's thread, and only when there is a new file to show.
      if (done->first.written) done->second = decode_jpeg_file(path);
      return [this, doc, path, rotation, trim, done] {
        const TransformResult& result = done->first;
        if (result.unchanged) {
          frame_->statusBar()->showMessage(
              QString(QCoreApplication::translate("Quiltwin", "%1 is already upright")).arg(doc->title()), 4000);
          return;
        }
        // Must be tested before written: a kept source was not written either, and would otherwise
        // be reported as a plain failure without the offer of a new file.
        if (result.source_kept) {
          turn_elsewhere(doc, path, rotation, trim, plain_reason(result.message, result.damaged_at));
          return;
        }
        if (!result.written) {
          const std::string why = plain_reason(result.message, result.damaged_at);
          static_cast<void>(std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str()));
          show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                           doc->path_name() + ": " + QString::fromStdString(why) +
                               QCoreApplication::translate("Quiltwin", "\nThe file was left as it was."));
          return;
        }
        // Written but not ok means the codec warned: the user is told, and the turned photo is
        // shown all the same.
        if (!result.ok)
          show_information(
              QCoreApplication::translate("Quiltwin", "The photo was turned, but its file is damaged"),
              doc->path_name() + ": " + QString::fromStdString(plain_reason(result.message, result.damaged_at)));
        if (frame_->show_in(doc, path, std::move(done->second), false))
          frame_->statusBar()->showMessage(
              QString(QCoreApplication::translate("Quiltwin", "Turned %1")).arg(doc->title()), 4000);
      };
    };
  };
  const QString what = QString(QCoreApplication::translate("Quiltwin", "Turning %1...")).arg(doc->title());
  if (next)
    doc->jobs().add_next(JobKind::Write, what, start);
  else
    doc->jobs().add(JobKind::Write, what, start);
}

// A damaged photo is never replaced by its turned re-encoding, which keeps
// only what could be read: the turn may go to a new file beside it.
void DocumentCommands::turn_elsewhere(CDibDoc* doc, const std::string& path, Rotation rotation, bool trim,
                                      const std::string& why) {
  const QString text =
      QString(QCoreApplication::translate("Quiltwin",
                                          "%1 is damaged: %2.\n\nTurned, the part that cannot be read would be grey, "
                                          "and the original would be lost. It stays as it is only if the turned photo "
                                          "is written to another file.\n\nSave the turned photo as a new file?"))
          .arg(doc->path_name(), QString::fromStdString(why));
  if (QMessageBox::warning(frame_, kAppCaption, text, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save) !=
      QMessageBox::Save)
    return;
  const QString target =
      ask_target(beside(doc->path_name(), "-turned"), QCoreApplication::translate("Quiltwin", "Save Turned Photo As"));
  if (target.isEmpty()) return;
  const RenderOptions written = render_options(app_->options);
  // Works from the path and not from the document, so it reads the damaged file even if the window
  // shows another photo by then.
  doc->jobs().add(
      JobKind::Write, QString(QCoreApplication::translate("Quiltwin", "Turning %1...")).arg(doc->title()),
      [this, path, rotation, trim, target, written]() -> JobWork {
        return [this, path, rotation, trim, target, written](const std::atomic<bool>& cancel) -> JobDone {
          TransformControl control;
          control.cancel = &cancel;
          // With a target other than the source, a damaged photo still gives an output, as
          // keep_damaged_output is on by default.
          const TransformResult r =
              rotate_jpeg_file(path, native_path(target), rotation, trim, "", written.coding, written.copy, control);
          return [this, r, target] {
            // Only written is tested: a codec warning is expected here, and the damage was
            // explained before the user chose Save.
            if (!r.written) {
              show_information(QCoreApplication::translate("Quiltwin", "Cannot rotate image"),
                               target + ": " + QString::fromStdString(plain_reason(r.message, r.damaged_at)));
              return;
            }
            reload_showing(target);  // already open: shown anew, and brought forward
            app_->open_document_file(target);
          };
        };
      });
}

// The names of Photo Info's fields, as the core gives them, for translation.
[[maybe_unused]] const char* const kPhotoInfoFields[] = {
    QT_TRANSLATE_NOOP("Quiltwin", "Pixel size"),   QT_TRANSLATE_NOOP("Quiltwin", "File size"),
    QT_TRANSLATE_NOOP("Quiltwin", "Date taken"),   QT_TRANSLATE_NOOP("Quiltwin", "Camera"),
    QT_TRANSLATE_NOOP("Quiltwin", "Lens"),         QT_TRANSLATE_NOOP("Quiltwin", "Exposure"),
    QT_TRANSLATE_NOOP("Quiltwin", "Aperture"),     QT_TRANSLATE_NOOP("Quiltwin", "ISO"),
    QT_TRANSLATE_NOOP("Quiltwin", "Focal length"), QT_TRANSLATE_NOOP("Quiltwin", "Orientation")};

void DocumentCommands::show_photo_info(CDibDoc* doc) {
  if (!doc || doc->native_path().empty()) return;
  const std::string path = doc->native_path();
  doc->jobs().add(
      JobKind::Read, QCoreApplication::translate("Quiltwin", "Reading the photo's information..."),
      [this, doc, path]() -> JobWork {
        return [this, doc, path](const std::atomic<bool>&) -> JobDone {
          auto info = std::make_shared<PhotoInfo>(read_photo_info(path));
          return [this, doc, info] {
            QDialog box(frame_);
            box.setObjectName("photo_info");
            box.setWindowTitle(QString(QCoreApplication::translate("Quiltwin", "Photo Info - %1")).arg(doc->title()));
            auto* form = new QFormLayout(&box);
            for (const auto& [name, value] : info->fields) {
              auto* shown = new QLabel(QString::fromStdString(value));
              shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
              // The core's field name serves as the translation key, and kPhotoInfoFields lists
              // these keys for translation; a name without a translation appears as it is.
              form->addRow(QCoreApplication::translate("Quiltwin", name.c_str()) + ":", shown);
            }
            if (!info->message.empty()) form->addRow(new QLabel(QString::fromStdString(info->message)));
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
            // Qt gives the Close button the reject role, so rejected is the signal its click
            // sends.
            QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::accept);
            form->addRow(buttons);
            box.exec();
          };
        };
      });
}

void DocumentCommands::step(CDibDoc* doc, Step step) {
  if (!doc || doc->native_path().empty()) return;
  doc->jobs().cancel_background();  // the photo shown now goes
  doc->jobs().add(
      JobKind::Read, QCoreApplication::translate("Quiltwin", "Reading the next photo..."),
      [this, doc, step]() -> JobWork {
        // The step ends here when there is no file any more or when can_close answers false. After
        // a Yes the save's completion calls step again, which finds the document unmodified and
        // goes on without asking.
        if (doc->native_path().empty()) return {};
        // What the window showed goes; a Yes saves first and steps after.
        if (!can_close(doc, [this, doc, step] { this->step(doc, step); })) return {};
        const std::string path = doc->native_path();
        return [this, doc, path, step](const std::atomic<bool>& cancel) -> JobDone {
          const std::string folder = folder_of(path);
          // With no slash in the path, npos + 1 wraps to 0 and the whole path is the name.
          const std::string name = path.substr(path.find_last_of('/') + 1);
          const std::vector<std::string> photos = jpeg_files_in_order(list_folder(folder));
          std::string next = step_to(photos, name, step);
          // Files that do not open are stepped over, so one of them does not
          // stop the walk through the folder; the status bar names them.
          QStringList skipped;
          auto shown = std::make_shared<DecodeResult>();
          std::string target;
          TransformControl control;
          control.cancel = &cancel;
          // First and Last apply once; past a photo that does not open, the walk goes inward from
          // that end, First onward by Next and Last by Previous.
          const Step onward = step == Step::First ? Step::Next : step == Step::Last ? Step::Previous : step;
          for (; !next.empty() && !cancel; next = step_to(photos, next, onward)) {
            target = folder + "/" + next;
            *shown = decode_jpeg_file(target, control);
            if (shown->dib) break;
            skipped << shown_path(next) + " (" +
                           QString::fromStdString(plain_reason(shown->message, shown->damaged_at)) + ")";
            // First or Last can walk all the way back to the current photo. From c, with a and b
            // unreadable, First tries a, b and c, and stops there if c fails as well.
            if (next == name) break;  // back where it started
          }
          return [this, doc, target, shown, skipped, step] {
            if (shown->dib && frame_->show_in(doc, target, std::move(*shown), true))
              app_->add_recent_file(doc->path_name());
            if (!skipped.isEmpty())
              frame_->statusBar()->showMessage(
                  QCoreApplication::translate("Quiltwin", "Skipped, cannot be opened: ") + skipped.join(", "), 8000);
            else if (!shown->dib)  // nowhere to go
              frame_->statusBar()->showMessage(
                  step == Step::Next || step == Step::Last
                      ? QCoreApplication::translate("Quiltwin", "This is the last photo in the folder")
                      : QCoreApplication::translate("Quiltwin", "This is the first photo in the folder"),
                  4000);
          };
        };
      });
}

void DocumentCommands::paste(CDibDoc* doc, DibHandle bitmap) {
  if (!bitmap) return;
  auto shared = std::make_shared<DibHandle>(std::move(bitmap));
  // Takes its turn in the queue, so a turn or a read already waiting ends before the pasted
  // picture replaces the image, and not on top of it.
  doc->jobs().add_on_window("pasting", [this, doc, shared] {
    doc->replace_image(std::move(*shared));
    frame_->update_damage_notice();
  });
}

void DocumentCommands::with_full_picture(CDibView* v, const QString& what, std::function<void(CDibView*)> then) {
  if (!v) return;
  // The view may be closed while the job waits, so it is tested again before use.
  const QPointer<CDibView> view(v);
  v->document()->jobs().add_on_window(what + "ing", [view, what, then = std::move(then)] {
    if (view && full_picture_for(view->document(), what)) then(view);
  });
}

void DocumentCommands::copy(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "copy"), [this](CDibView* view) {
    view->copy_image();
    frame_->update_clipboard_actions();
  });
}

void DocumentCommands::print(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "print"), [this](CDibView* view) {
    // The dialog runs an event loop of its own, in which the view can go away; hence the second
    // test.
    const QPointer<CDibView> alive(view);
    QPrintDialog dialog(frame_->printer(), frame_);
    if (dialog.exec() == QDialog::Accepted && alive) view->print_to(frame_->printer());
  });
}

void DocumentCommands::print_preview(CDibView* v) {
  with_full_picture(v, QCoreApplication::translate("Quiltwin", "print"), [this](CDibView* view) {
    QPrintPreviewDialog preview(frame_->printer(), frame_);
    // The view is the connection's context: should it be destroyed while the preview is open, Qt
    // drops the connection and paintRequested no longer reaches it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter* p) { view->print_to(p); });
    preview.exec();
  });
}

void DocumentCommands::add_frame_of(CDibDoc* doc, CDibView* active) {
  if (!doc) return;
  // The frame as the document's jobs before it leave it (a turn resets it).
  const QPointer<CDibView> view(active);
  doc->jobs().add_on_window(QCoreApplication::translate("Quiltwin", "adding the frame"), [this, doc, view] {
    FrameList& frames = app_->frames;
    // Asked before the dialog, so nobody fills it in for a full list; add_frame's answer is still
    // tested at the end.
    if (frames.count >= FrameList::kCapacity) {
      frame_->statusBar()->showMessage(
          QString(QCoreApplication::translate("Quiltwin", "The project holds %1 frames, no more"))
              .arg(FrameList::kCapacity),
          4000);
      return;
    }
    CAddFrameDlg dialog(app_->options, doc->drop_logo, doc->drop_legend, frame_);
    if (dialog.exec() != QDialog::Accepted) return;
    // The image's own options follow the choice, so its Save Frame does too.
    doc->set_drop_logo(dialog.drop_logo());
    doc->set_drop_legend(dialog.drop_legend());
    // Built after the two setters, so it is taken from a document that already carries the
    // dialog's choice.
    Frame f = doc->frame(frame_->frame_of(doc, view));
    f.upright = shown_upright(doc, view);  // joined as it was shown
    if (!add_frame(frames, f))
      frame_->statusBar()->showMessage(
          QString(QCoreApplication::translate("Quiltwin", "The project holds %1 frames, no more"))
              .arg(FrameList::kCapacity),
          4000);
    else
      frames_unsaved_ = true;
  });
}

// An emptied list has nothing to save, even with the flag still set.
bool DocumentCommands::project_unsaved() const { return frames_unsaved_ && app_->frames.count > 0; }

void DocumentCommands::save_project() {
  if (project_jobs_.busy()) {
    frame_->statusBar()->showMessage(
        QCoreApplication::translate("Quiltwin", "The project is being saved: wait for that first"), 4000);
    return;
  }
  CSaveProjectDlg dialog(app_->layout, app_->options, frame_);
  if (dialog.exec() != QDialog::Accepted) return;
  const FrameList& frames = app_->frames;
  // Needed before entries[0] is read for the proposed name.
  if (frames.count == 0) return;
  QFileDialog files(frame_);
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setNameFilters({QCoreApplication::translate("Quiltwin", "JPEG Files (*.jpg)"),
                        QCoreApplication::translate("Quiltwin", "All Files (*)")});
  files.setDefaultSuffix("jpg");
  // Proposes a free name built on "grid" in the folder of the first frame's photo.
  files.selectFile(beside(shown_path(frames.entries[0].source_path), "", "grid"));
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
  const QString output = files.selectedFiles().first();

  // The join runs on a thread of its own, from copies: the window stays
  // free, and Cancel stops it before the next frame, writing nothing.
  const FrameList list = frames;
  const ProjectLayout layout = app_->layout;
  const RenderOptions options = render_options(app_->options);
  const std::string target = native_path(output);
  // Shared by the progress window and the work step, whichever of them ends last.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const QPointer<QProgressDialog> shown =
      progress_dialog(frame_, "join_progress", QCoreApplication::translate("Quiltwin", "Project - Save"),
                      QCoreApplication::translate("Quiltwin", "Joining frames..."), list.count, cancel);
  // Enabled again by the done step or by the error callback at the end; a new way out of this job
  // must do so too.
  frame_->action(ActionId::SaveProjectAs)->setEnabled(false);
  project_jobs_.add(
      JobKind::Write, QCoreApplication::translate("Quiltwin", "Joining frames..."),
      [=]() -> JobWork {
        return [=](const std::atomic<bool>& stop) -> JobDone {
          TransformControl control;
          // The control holds a bare pointer; the flag lives on because this closure keeps a share
          // of it.
          control.cancel = cancel.get();
          auto report = std::make_shared<JoinReport>(join_project(
              list, layout, options, target,
              [&](int index, int count) {
                // stop belongs to the queue and cancel to the progress window; the control carries
                // just cancel, so the one is passed on to the other.
                if (stop) *cancel = true;  // the window goes: stop before the next frame
                const QString title = QString::fromStdString(list.entries[index].title);
                // Widgets may be touched only on the window's thread, so the update is posted
                // there, where the dialog may have gone by the time it runs.
                post_to(frame_, [shown, index, count, title] {
                  if (!shown) return;
                  shown->setLabelText(QString(QCoreApplication::translate("Quiltwin", "Frame %1 of %2: %3"))
                                          .arg(index + 1)
                                          .arg(count)
                                          .arg(title));
                  shown->setValue(index);
                });
              },
              control));
          return [this, report, shown, output] {
            if (shown) shown->close();
            frame_->action(ActionId::SaveProjectAs)->setEnabled(true);
            // Tested first: a cancelled join wrote nothing, and the rest of its report is not
            // shown.
            if (report->cancelled) {
              frame_->statusBar()->showMessage(
                  QCoreApplication::translate("Quiltwin", "Save Project As cancelled: nothing was written"), 4000);
              return;
            }
            if (report->written) {
              frame_->statusBar()->showMessage(
                  QString(QCoreApplication::translate("Quiltwin", "Saved %1")).arg(QFileInfo(output).fileName()), 4000);
              frames_unsaved_ = false;
            }
            // Message, failures and notes are tested separately and may come one after another.
            // Failures do not rule out a written file; the extra line naming the output appears
            // just when nothing was written.
            if (!report->message.empty()) show_information(QString::fromStdString(report->message));
            if (!report->failures.empty())
              show_information(
                  QCoreApplication::translate("Quiltwin", "These frames could not be placed as asked:\n\n") +
                      QString::fromStdString(describe_failures(*report)),
                  report->written
                      ? QString()
                      : QString(QCoreApplication::translate("Quiltwin", "Nothing was written to %1.")).arg(output));
            if (!report->notes.empty()) show_information(QString::fromStdString(describe_notes(*report)));
          };
        };
      },
      [this, shown](const QString& message) {
        // An error must undo what was set up before the job, just as the done step does: the
        // progress window closes and the action is enabled.
        if (shown) shown->close();
        frame_->action(ActionId::SaveProjectAs)->setEnabled(true);
        show_information(QCoreApplication::translate("Quiltwin", "Cannot save the project"), message);
      });
}

void DocumentCommands::turn_folder_upright(CDibDoc* doc) {
  if (!doc || doc->native_path().empty() || folder_jobs_.busy()) return;
  const std::string folder = std::filesystem::path(doc->native_path()).parent_path().string();
  const QString text =
      QString(QCoreApplication::translate(
                  "Quiltwin",
                  "Turn every photo in %1 that is stored turned, as its camera's orientation tag asks?\n\nEach is "
                  "replaced by the turned photo, without loss. Photos already upright are left alone, and so are those "
                  "that could be turned only by leaving out a partial block group at an edge."))
          .arg(shown_path(folder));
  if (QMessageBox::question(frame_, kAppCaption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) !=
      QMessageBox::Ok)
    return;
  // A photo open in a window is turned in its window's turn, as Rotate
  // Upright turns it: its jobs read its file.
  std::set<std::string> open;
  // Open photos go into a set that the worker threads leave alone. Those of this folder with a tag
  // from 2 to 8 are turned through their own documents' queues, where a turn that needs trimming
  // still asks; the workers leave such photos as they are.
  for (CDibDoc* d : app_->documents()) {
    if (d->native_path().empty()) continue;
    open.insert(d->native_path());
    if (std::filesystem::path(d->native_path()).parent_path() == folder && d->orientation() >= 2 &&
        d->orientation() <= 8)
      queue_rotation(d, Rotation::Auto, false, false);
  }
  const RenderOptions written = render_options(app_->options);
  const bool keep_date = QSettings().value("KeepDateWhenTurning", true).toBool();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  const QPointer<QProgressDialog> shown =
      progress_dialog(frame_, "folder_progress", QCoreApplication::translate("Quiltwin", "Turn Folder Upright"),
                      QCoreApplication::translate("Quiltwin", "Turning photos upright..."), 0, cancel);
  // Filled by several threads under its mutex, and read by the done step after they have all
  // ended.
  struct Tally {
    std::mutex mutex;
    int turned = 0, upright = 0, done = 0;
    QStringList left;  // "name: why"
  };
  // Set before the job is added: from then on rotate compares a photo's folder with it whenever
  // folder_jobs_ is busy.
  turning_folder_ = folder;
  folder_jobs_.add(
      JobKind::Write, QCoreApplication::translate("Quiltwin", "Turning photos upright..."),
      [=]() -> JobWork {
        return [=](const std::atomic<bool>& stop) -> JobDone {
          const std::vector<std::string> names = jpeg_files_in_order(list_folder(folder));
          auto tally = std::make_shared<Tally>();
          // next, names and total are locals used by reference from the threads, which holds
          // because run_on_threads returns only after joining them.
          std::atomic<std::size_t> next{0};
          const int total = static_cast<int>(names.size());
          auto work = [&] {
            for (;;) {
              // Checked between photos; the progress window's flag also goes into the transform,
              // where it can stop a turn under way.
              if (stop || *cancel) return;
              // fetch_add hands out each index once, so no two threads get the same file; a thread
              // that draws one past the end is finished.
              const std::size_t i = next.fetch_add(1);
              if (i >= names.size()) return;
              const std::string path = (std::filesystem::path(folder) / names[i]).string();
              QString why;
              bool turned = false, upright = false;
              if (!open.count(path)) {
                const JpegInfo info = read_jpeg_info(path);
                if (!info.ok) {
                  why = QString::fromStdString(plain_reason(info.message));
                } else if (rotation_for_orientation(info.orientation) == Rotation::None) {
                  upright = true;
                } else {
                  TransformControl control;
                  control.cancel = cancel.get();
                  control.keep_date = keep_date;
                  // Trim is off, so a photo that would lose an edge is refused, and the refusal
                  // becomes its reason in the list.
                  const TransformResult r =
                      rotate_jpeg_file(path, path, Rotation::Auto, false, "", written.coding, written.copy, control);
                  upright = r.unchanged;
                  turned = r.written;
                  // Leaves why empty for a plain success and for a photo found upright; a photo
                  // written with a warning is counted as turned and listed too.
                  if (!r.ok && !r.unchanged)
                    why = QString::fromStdString(plain_reason(r.message, r.damaged_at)) +
                          (r.written ? QCoreApplication::translate("Quiltwin", " (turned, but the photo is damaged)")
                                     : "");
                }
              }
              std::lock_guard<std::mutex> lock(tally->mutex);
              tally->turned += turned;
              tally->upright += upright;
              // Once cancelled, a photo left unturned is not listed, since its reason may be no
              // more than the stop itself.
              if (!why.isEmpty() && !(*cancel && !turned)) tally->left << shown_path(names[i]) + ": " + why;
              // Counted and posted under the same lock, so the numbers leave in rising order
              // whichever thread finishes first.
              const int n = ++tally->done;
              post_to(frame_, [shown, n, total, name = shown_path(names[i])] {
                if (!shown) return;
                // The total is known only after the folder was listed, so it replaces the starting
                // 0 here.
                shown->setMaximum(total);
                shown->setValue(n);
                shown->setLabelText(
                    QString(QCoreApplication::translate("Quiltwin", "Photo %1 of %2: %3")).arg(n).arg(total).arg(name));
              });
            }
          };
          // No more threads than photos: 3 photos on 8 cores use 3. An empty folder still gets
          // one, which returns at once.
          run_on_threads(std::min<unsigned>(usable_cores(), static_cast<unsigned>(std::max(total, 1))), work);
          // Must be read before the done step closes the progress window: closing a
          // QProgressDialog emits canceled, which raises this very flag, and a finished run would
          // then be reported as cancelled.
          const bool cancelled = *cancel;
          return [this, shown, tally, cancelled, where = shown_path(folder)] {
            if (shown) shown->close();
            const QString what = QString(QCoreApplication::translate(
                                             "Quiltwin", "Turned %1 photos upright in %2; %3 were already upright"))
                                     .arg(tally->turned)
                                     .arg(where)
                                     .arg(tally->upright);
            frame_->statusBar()->showMessage(
                cancelled ? QCoreApplication::translate("Quiltwin", "Turn Folder Upright cancelled. ") + what : what,
                6000);
            if (!tally->left.isEmpty()) {
              tally->left.sort(Qt::CaseInsensitive);  // they finish in any order
              show_information(QCoreApplication::translate("Quiltwin", "These photos were left as they were:"),
                               tally->left.join("\n"));
            }
          };
        };
      },
      [shown](const QString& message) {
        if (shown) shown->close();
        show_information(QCoreApplication::translate("Quiltwin", "Cannot turn the folder's photos"), message);
      });
}

void DocumentCommands::save(CDibDoc* doc, const CropRect& crop, const QString& target, std::function<void()> then,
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
  RenderOptions options = render_options(app_->options);
  options.keep_orientation = true;  // framed on the picture as shown: it must show so
  const std::string native = native_path(target);
  // Goes ahead of the waiting jobs: the crop is in the pixels of the file as it is now, and a turn
  // already queued would rewrite that file first.
  doc->jobs().add_next(
      JobKind::Write,
      QString(QCoreApplication::translate("Quiltwin", "Saving %1...")).arg(QFileInfo(target).fileName()),
      [this, doc, frame, options, native, target, then]() -> JobWork {
        return [=](const std::atomic<bool>& cancel) -> JobDone {
          TransformControl control;
          control.cancel = &cancel;
          auto result = std::make_shared<SaveResult>(save_frame(frame, options, native, "", control));
          return [=] { finish_save(doc, target, *result, then); };
        };
      });
}

void DocumentCommands::finish_save(CDibDoc* doc, const QString& target, const SaveResult& result,
                                   const std::function<void()>& then) {
  if (!result.ok) {
    // The document keeps what the save did not write: closing asks again.
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", native_path(target).c_str(), result.message.c_str()));
    show_information(QCoreApplication::translate("Quiltwin", "Cannot save image"),
                     target + ": " + QString::fromStdString(result.message));
    // then is not run either, so a close or step waiting for this save does not happen.
    return;
  }
  // Cleared before then runs: a step that resumes asks can_close again, which must find nothing to
  // save.
  doc->set_modified(false);
  frame_->statusBar()->showMessage(
      QString(QCoreApplication::translate("Quiltwin", "Saved %1")).arg(QFileInfo(target).fileName()), 4000);
  reload_showing(target);
  if (then) then();
}

// A document showing a file just replaced shows the new one.
void DocumentCommands::reload_showing(const QString& target) {
  // Canonical paths, so a document opened through a symbolic link or a relative path is matched
  // with the same file.
  const QString written = QFileInfo(target).canonicalFilePath();
  for (CDibDoc* other : app_->documents())
    if (QFileInfo(other->path_name()).canonicalFilePath() == written) reload(other);
}

void DocumentCommands::reload(CDibDoc* doc) {
  doc->jobs().cancel_background();
  doc->jobs().add(JobKind::Read, QString(QCoreApplication::translate("Quiltwin", "Reading %1...")).arg(doc->title()),
                  [this, doc]() -> JobWork {
                    // Taken in the job's turn, so a rename by an earlier job counts.
                    const std::string path = doc->native_path();
                    return [this, doc, path](const std::atomic<bool>& cancel) -> JobDone {
                      TransformControl control;
                      control.cancel = &cancel;
                      auto decoded = std::make_shared<DecodeResult>(decode_jpeg_file(path, control));
                      return [this, doc, path, decoded] {
                        static_cast<void>(frame_->show_in(doc, path, std::move(*decoded), false));
                      };
                    };
                  });
}

void DocumentCommands::save_frame_as(CDibDoc* doc, CDibView* active) {
  if (!doc) return;
  // A view closed in the meantime turns null; shown_upright then falls back on the setting.
  const QPointer<CDibView> view(active);
  // The target is asked for in its turn, when the frame is as the jobs
  // before it left it.
  doc->jobs().add(
      JobKind::Write, QCoreApplication::translate("Quiltwin", "Saving the frame..."), [this, doc, view]() -> JobWork {
        // A new document has no photo: its proposal is the folder's.
        const QString photo = doc->path_name().isEmpty() ? QString("frame.jpg") : doc->path_name();
        // Without a photo the stem is "frame" and the suffix empty, so the proposal is not
        // "frame-frame".
        const QString target = ask_target(beside(photo, doc->path_name().isEmpty() ? "" : "-frame"), QString());
        // save adds its job at the front of the queue, directly after this one, which itself
        // writes nothing.
        if (!target.isEmpty()) save(doc, frame_->frame_of(doc, view), target, {}, view);
        return {};
      });
}

}  // namespace quiltwin
