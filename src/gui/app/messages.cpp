/*
 * Builds each message box on the stack, parents it to the active window and blocks in exec() until
 * the user answers, while two small helpers convert file names between Qt strings and the system's
 * byte encoding.
 */
#include "gui/app/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

namespace quiltwin {

// A namespace-scope const is local to its file by default; the extern declaration in the included
// header is what lets other files link to it.
const char* const kAppCaption = "Quiltwin Application";

namespace {

// Wide enough that the caption shows whole, however short the text.
void widen(QMessageBox& box) { box.setStyleSheet("QLabel#qt_msgbox_label { min-width: 320px; }"); }

}  // namespace

void show_information(const QString& text, const QString& details) {
  // Centred on the window it speaks of, not on the screen.
  QMessageBox box(QMessageBox::Information, kAppCaption, text, QMessageBox::Ok, QApplication::activeWindow());
  if (!details.isEmpty()) box.setInformativeText(details);
  widen(box);
  box.exec();
}

std::string native_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString shown_path(const std::string& native) { return QFile::decodeName(QByteArray::fromStdString(native)); }

void show_warning(const QString& caption, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  if (!details.isEmpty()) box.setInformativeText(details);
  widen(box);
  box.exec();
}

QMessageBox::StandardButton ask_save_changes(const QString& name) {
  QMessageBox box(QMessageBox::Question, kAppCaption,
                  QString(QCoreApplication::translate("Quiltwin", "Save changes to %1?")).arg(name),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
  widen(box);
  // exec() gives the pressed standard button as an int. Escape or closing the box counts as
  // Cancel, which Qt takes as the escape button here.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace quiltwin
