// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/photo_file_commands.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

#include "core/app/folder.h"
#include "core/files/safe_output.h"
#include "gui/app/app_context.h"
#include "gui/app/file_commands.h"
#include "gui/app/messages.h"
#include "gui/app/window_context.h"
#include "gui/document/reason_text.h"
#include "gui/view/fitting.h"

namespace quiltwin {
namespace {

// The photo shown after this one leaves: the next, else (it was the last)
// the one before; none when it was alone.
std::string neighbour_of(const std::string& path) {
  // With a.jpg, b.jpg and c.jpg, b.jpg gives c.jpg, and c.jpg gives b.jpg.
  const std::vector<std::string> photos = jpeg_files_in_order(list_folder(folder_of(path)));
  std::string next = step_to(photos, name_of(path), Step::Next);
  if (next.empty()) next = step_to(photos, name_of(path), Step::Previous);
  // An empty name is returned as it is: with the folder put before it, a lone photo would seem to
  // have a neighbour.
  return next.empty() ? next : folder_of(path) + "/" + next;
}

void cannot(const QString& caption, const QString& name, const Reason& why) {
  show_information(caption, name + ": " + reason_text(why));
}

}  // namespace

// A command passes through three nested closures. The first runs when the job's turn comes and
// checks that the document still shows the photo; the second does the file work beside the window;
// the third takes the result back to the window's thread and calls done. Each captures by value,
// since queue has returned long before they run.
void PhotoFileCommands::queue(CDibDoc* doc, const QString& what, Work work, Done done) {
  // Taken when the command is given: jobs queued earlier may change the document's path before
  // this one starts.
  const std::string asked = doc->native_path();
  // The document may close while the job waits or works, so the closures hold a guard to test
  // instead of the bare pointer.
  const DocGuard guard(doc);
  doc->jobs().add(JobKind::Write, what, [this, guard, asked, work, done]() -> JobWork {
    if (!guard) return {};
    if (guard->native_path() != asked) {
      // A step or a rename before it: the photo asked about is not shown.
      c_.window.show_status(QCoreApplication::translate("Quiltwin", "Another photo is shown now: nothing was done"),
                            4000);
      return {};
    }
    // The file as the jobs before this one left it; one that takes its
    // name meanwhile is left alone.
    const FileIdentity seen = identity_at(asked);
    return [this, guard, path = asked, seen, work, done](const std::atomic<bool>&) -> JobDone {
      FileMove result;
      std::string neighbour;
      // Looked at again just before the work: if another file has the name by now, work is not
      // called, the result carries TargetChanged and the neighbour stays empty.
      if (identity_at(path) != seen) {
        result.reason = reason_of(ReasonCode::TargetChanged);
        result.reason.file = path;
      } else {
        // Must come before work, because a photo moved away no longer has a place in its folder's
        // order.
        neighbour = neighbour_of(path);
        result = work(path);
      }
      return [this, guard, path, result, neighbour, done] {
        // Done even when the document has closed, as other open documents may show these folders.
        // A move from /a to /b announces both, a rename within /a announces it once, and an empty
        // result path announces nothing.
        if (!result.path.empty()) {
          folder_changed(c_.app.documents(), folder_of(path));
          if (folder_of(result.path) != folder_of(path)) folder_changed(c_.app.documents(), folder_of(result.path));
        }
        // done is called for failures too, but only while the document exists, so the callbacks
        // use it without a test of their own.
        if (guard) done(guard, path, result, neighbour);
      };
    };
  });
}

void PhotoFileCommands::photo_gone(const DocGuard& doc, const std::string& neighbour) {
  if (!doc) return;
  doc->set_modified(false);  // what it showed went with its file, as the user asked
  if (neighbour.empty())
    c_.window.close_windows_of(doc);
  else
    files_.show_photo(doc, neighbour);
}

void PhotoFileCommands::move_to_trash(CDibDoc* doc) {
  // A document without a file path has nothing to move.
  if (!doc || doc->native_path().empty()) return;
  // A setting never stored counts as true, so the question is asked until the user turns it off.
  if (QSettings().value("AskBeforeTrash", true).toBool()) {
    FittedMessageBox box(QMessageBox::Question, app_caption(),
                         QString(QCoreApplication::translate("Quiltwin", "Move %1 to the trash?")).arg(doc->title()),
                         QMessageBox::Ok | QMessageBox::Cancel, c_.window.window_widget());
    box.setDefaultButton(QMessageBox::Ok);  // Return confirms
    box.setInformativeText(
        QCoreApplication::translate("Quiltwin", "It can be put back from the trash of the file manager."));
    // The message box takes ownership of the check box.
    auto* again = new QCheckBox(QCoreApplication::translate("Quiltwin", "&Do not ask again"));
    box.setCheckBox(again);
    // Cancel leaves before the tick is stored, so only an OK can stop the question from coming
    // back.
    if (box.exec() != QMessageBox::Ok) return;
    if (again->isChecked()) QSettings().setValue("AskBeforeTrash", false);
  }
  queue(
      doc, QString(QCoreApplication::translate("Quiltwin", "Moving %1 to the trash...")).arg(doc->title()),
      [](const std::string& path) {
        // The work fills in only ok and path; the callback words a failure of the trash itself.
        FileMove m;
        // Without the user's data folder, Qt's trash would put the file in
        // the working folder: it is made first, as the desktop makes it.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty() || !QDir().mkpath(data)) return m;
        QString in_trash;
        m.ok = QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)), &in_trash);
        // A path set here is what makes queue announce the folder's change.
        if (m.ok) m.path = native_path(in_trash);
        return m;
      },
      [this](const DocGuard& d, const std::string& path, const FileMove& result, const std::string& neighbour) {
        if (!result.ok) {
          const QString name = shown_path(path);
          // A reason comes from queue's check that the file is still the same one; a failed trash
          // step gives none and gets the general text below.
          if (result.reason.code != ReasonCode::None)
            cannot(QCoreApplication::translate("Quiltwin", "Cannot move the photo to the trash"), name, result.reason);
          else
            show_information(
                QCoreApplication::translate("Quiltwin", "Cannot move the photo to the trash"),
                QString(QCoreApplication::translate("Quiltwin",
                                                    "%1: the desktop's trash does not take it; the file is left "
                                                    "as it was."))
                    .arg(name));
          return;
        }
        c_.window.show_status(
            QString(QCoreApplication::translate("Quiltwin", "Moved %1 to the trash")).arg(shown_path(name_of(path))),
            4000);
        photo_gone(d, neighbour);
      });
}

void PhotoFileCommands::rename(CDibDoc* doc) {
  if (!doc || doc->native_path().empty()) return;
  const QString old_name = QFile::decodeName(QByteArray::fromStdString(name_of(doc->native_path())));
  QInputDialog dialog(c_.window.window_widget());
  dialog.setObjectName("rename_dialog");
  dialog.setWindowTitle(QCoreApplication::translate("Quiltwin", "Rename"));
  dialog.setLabelText(QString(QCoreApplication::translate("Quiltwin", "New name for %1:")).arg(old_name));
  dialog.setTextValue(old_name);
  fit_caption(&dialog);
  // The name without its extension selected, as file managers do.
  QTimer::singleShot(0, &dialog, [&dialog, old_name] {
    // The zero timer fires once exec runs its event loop. The dialog is its context object, so it
    // cannot fire after the dialog is gone.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
      const int dot = old_name.lastIndexOf('.');
      // IMG_1.jpg has its last dot at 5, so IMG_1 is selected. A name without a dot (-1), or with
      // its only dot in front (0), is selected whole.
      edit->setSelection(0, dot > 0 ? dot : old_name.size());
    }
  });
  if (dialog.exec() != QDialog::Accepted) return;
  // Trimmed first, so a name of blanks counts as empty; an empty or unchanged name queues nothing.
  const QString new_name = dialog.textValue().trimmed();
  if (new_name.isEmpty() || new_name == old_name) return;
  const std::string native_name = native_path(new_name);
  queue(
      doc, QString(QCoreApplication::translate("Quiltwin", "Renaming %1...")).arg(doc->title()),
      [native_name](const std::string& path) { return rename_file(path, native_name); },
      [this](const DocGuard& d, const std::string& path, const FileMove& result, const std::string&) {
        if (!result.ok) {
          cannot(QCoreApplication::translate("Quiltwin", "Cannot rename the photo"), shown_path(path), result.reason);
          return;
        }
        // The document takes the new name only if it still has the old path at this moment.
        if (d->native_path() == path) d->rename(shown_path(result.path));
        c_.app.add_recent_file(shown_path(result.path));
        c_.window.show_status(
            QString(QCoreApplication::translate("Quiltwin", "Renamed to %1")).arg(shown_path(name_of(result.path))),
            4000);
      });
}

QString PhotoFileCommands::ask_folder(const QString& title) {
  // Moving and copying share this setting, so each starts from the folder last chosen for either.
  QFileDialog dialog(c_.window.window_widget(), title, QSettings().value("LastFolderChosen").toString());
  dialog.setObjectName("folder_dialog");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // An empty string tells the callers to stop, and the remembered folder stays as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString folder = dialog.selectedFiles().first();
  QSettings().setValue("LastFolderChosen", folder);
  return folder;
}

void PhotoFileCommands::move_to_folder(CDibDoc* doc) {
  if (!doc || doc->native_path().empty()) return;
  const QString folder = ask_folder(QCoreApplication::translate("Quiltwin", "Move to Folder"));
  if (folder.isEmpty()) return;
  const std::string native = native_path(folder);
  if (same_file(native, folder_of(doc->native_path()))) return;  // already there
  queue(
      doc, QString(QCoreApplication::translate("Quiltwin", "Moving %1...")).arg(doc->title()),
      [native](const std::string& path) { return move_file_to(path, native); },
      [this](const DocGuard& d, const std::string& path, const FileMove& result, const std::string& neighbour) {
        if (!result.ok) {
          cannot(QCoreApplication::translate("Quiltwin", "Cannot move the photo"), shown_path(path), result.reason);
          return;
        }
        c_.window.show_status(QString(QCoreApplication::translate("Quiltwin", "Moved %1 to %2"))
                                  .arg(shown_path(name_of(path)), shown_path(folder_of(result.path))),
                              4000);
        // The document cannot stay on a file that left its folder, so it goes on to the neighbour
        // found before the move.
        photo_gone(d, neighbour);
      });
}

void PhotoFileCommands::copy_to_folder(CDibDoc* doc) {
  if (!doc || doc->native_path().empty()) return;
  const QString folder = ask_folder(QCoreApplication::translate("Quiltwin", "Copy to Folder"));
  if (folder.isEmpty()) return;
  const std::string native = native_path(folder);
  queue(
      doc, QString(QCoreApplication::translate("Quiltwin", "Copying %1...")).arg(doc->title()),
      [native](const std::string& path) { return copy_file_to(path, native); },
      [this](const DocGuard&, const std::string& path, const FileMove& result, const std::string&) {
        if (!result.ok) {
          cannot(QCoreApplication::translate("Quiltwin", "Cannot copy the photo"), shown_path(path), result.reason);
          return;
        }
        // The photo is still where it was, so the document stays on it and the neighbour is not
        // used.
        c_.window.show_status(QString(QCoreApplication::translate("Quiltwin", "Copied %1 to %2"))
                                  .arg(shown_path(name_of(path)), shown_path(folder_of(result.path))),
                              4000);
      });
}

}  // namespace quiltwin
