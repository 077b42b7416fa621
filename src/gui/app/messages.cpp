// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include "gui/view/fitting.h"

namespace quiltwin {

// Builds the application's message boxes and turns file paths into system bytes and back.
// show_information and show_warning go through tell, which shares box_of with ask_question; these
// open the box and return at once, so what follows the answer must be in the callback.
// ask_save_changes instead hands the answer back as its result.
QString app_caption() { return QCoreApplication::translate("Quiltwin", "Quiltwin Application"); }

namespace {

// Shown over the window it speaks of, not on the screen's centre, and gone
// once answered.
QMessageBox* box_of(QMessageBox::Icon icon, const QString& caption, const QString& text,
                    QMessageBox::StandardButtons buttons, QWidget* parent) {
  // Without a parent the active window is used, which may itself be null.
  auto* box = new FittedMessageBox(icon, caption, text, buttons, parent ? parent : QApplication::activeWindow());
  // The box deletes itself once closed, so callers neither keep nor delete the pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

void tell(QMessageBox::Icon icon, const QString& caption, const QString& text, const QString& details,
          std::function<void()> closed) {
  QMessageBox* box = box_of(icon, caption, text, QMessageBox::Ok, nullptr);
  if (!details.isEmpty()) box->setInformativeText(details);
  // Calling an empty std::function throws, so one is connected only when given.
  if (closed) QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)](int) { closed(); });
  box->open();
}

}  // namespace

void show_information(const QString& text, const QString& details, std::function<void()> closed) {
  tell(QMessageBox::Information, app_caption(), text, details, std::move(closed));
}

void show_warning(const QString& caption, const QString& text, const QString& details, std::function<void()> closed) {
  tell(QMessageBox::Warning, caption, text, details, std::move(closed));
}

void ask_question(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton default_button,
                  std::function<void(QMessageBox::StandardButton)> answered) {
  QMessageBox* box = box_of(icon, app_caption(), text, buttons, parent);
  box->setDefaultButton(default_button);
  QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)](int) {
    // No button is recorded when the box closes without one; answered then gets Cancel, even if
    // buttons did not offer it.
    QAbstractButton* clicked = box->clickedButton();
    answered(clicked ? box->standardButton(clicked) : QMessageBox::Cancel);
  });
  box->open();
}

std::string native_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString shown_path(const std::string& native) { return QFile::decodeName(QByteArray::fromStdString(native)); }

QMessageBox::StandardButton ask_save_changes(const QString& name) {
  return ask_now(nullptr, QMessageBox::Question, app_caption(),
                 QString(QCoreApplication::translate("Quiltwin", "Save changes to %1?")).arg(name),
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

}  // namespace quiltwin
