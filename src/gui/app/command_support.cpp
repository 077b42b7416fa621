// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/command_support.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QSettings>

#include "core/app/folder.h"
#include "core/files/safe_output.h"
#include "core/view/orientation.h"
#include "gui/app/messages.h"
#include "gui/view/dib_view.h"

namespace quiltwin {

// Helpers for the window's commands: which way up a photo is shown, what name a new file is
// offered, which documents hear that a folder changed, and the dialogs for a target and for
// progress. The two target dialogs share one setup and differ in how they wait: ask_target returns
// at once and calls back, ask_target_now blocks until the answer. In both, an empty string means
// that no file was chosen.
Rotation shown_upright(const CDibDoc* doc, const CDibView* view) {
  // A view decides by its own tag, where 1 means shown as stored; without one the setting decides,
  // and counts as on until it has been set.
  const bool upright = view ? view->tag() != 1 : QSettings().value("ShowUpright", true).toBool();
  return upright ? rotation_for_orientation(doc->orientation()) : Rotation::None;
}

// With the setting off this is 1, the Exif value for an image that needs no turn.
int shown_tag_of(const CDibDoc* doc) {
  return QSettings().value("ShowUpright", true).toBool() ? shown_orientation(doc->orientation()) : 1;
}

QString beside(const QString& photo, const char* suffix, const std::string& stem) {
  const std::string native = native_path(photo);
  const std::string folder = folder_of(native);
  // An empty stem falls back to the photo's own. The folder is listed anew at each call, so files
  // added since the last one count.
  const std::string name = unused_name(list_folder(folder), stem.empty() ? stem_of(native) : stem, suffix);
  return shown_path(folder + "/" + name);
}

void folder_changed(const QList<CDibDoc*>& documents, const std::string& folder) {
  // Documents without a path belong to no folder and are skipped. Paths are compared as text, so
  // folder must be spelled as folder_of gives it.
  for (CDibDoc* d : documents)
    if (!d->native_path().empty() && folder_of(d->native_path()) == folder) emit d->folder_changed();
}

namespace {

// Returned unshown; the caller arranges its deletion, by WA_DeleteOnClose or a unique_ptr.
QFileDialog* save_dialog(QWidget* parent, const QString& proposed, const QString& title) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({QCoreApplication::translate("Quiltwin", "JPEG Files (*.jpg)"),
                          QCoreApplication::translate("Quiltwin", "All Files (*)")});
  dialog->setDefaultSuffix("jpg");
  if (!proposed.isEmpty()) dialog->selectFile(proposed);
  return dialog;
}

}  // namespace

void ask_target(QWidget* parent, const QString& proposed, const QString& title,
                std::function<void(const QString&)> answered) {
  QFileDialog* dialog = save_dialog(parent, proposed, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished comes after accepting and cancelling alike, so answered hears of both.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered = std::move(answered)](int result) {
    const QStringList files = dialog->selectedFiles();
    answered(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
  });
  // Returns immediately, so the connection has to be in place before it.
  dialog->open();
}

QString ask_target_now(QWidget* parent, const QString& proposed, const QString& title) {
  std::unique_ptr<QFileDialog> dialog(save_dialog(parent, proposed, title));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return QString();
  return dialog->selectedFiles().first();
}

// The dialog deletes itself on closing, and the returned QPointer then turns null: test it before
// each use.
QPointer<QProgressDialog> progress_dialog(QWidget* owner, const char* name, const QString& title, const QString& text,
                                          int maximum, const std::shared_ptr<std::atomic<bool>>& cancel) {
  auto* progress = new QProgressDialog(text, QCoreApplication::translate("Quiltwin", "&Cancel"), 0, maximum, owner);
  progress->setObjectName(name);
  progress->setWindowTitle(title);
  progress->setWindowModality(Qt::NonModal);
  progress->setMinimumDuration(0);
  // Otherwise reaching maximum would reset and hide the dialog; here it stays until cancelled or
  // closed.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda's copy of the shared_ptr keeps the flag alive. Closing a QProgressDialog emits
  // canceled too, so read the flag before closing the dialog of finished work.
  QObject::connect(progress, &QProgressDialog::canceled, owner, [cancel] { *cancel = true; });
  progress->show();
  return progress;
}

}  // namespace quiltwin
