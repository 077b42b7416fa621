// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes and dialogs that show their whole text: as wide as the text asks,
// up to the screen's width, wrapped beyond it; a caption never cut.
#pragma once

#include <QDialog>
#include <QMessageBox>

namespace quiltwin {

// A message box whose text and details wrap and whose width follows them:
// the longest line if it fits the screen, else the screen's width (less a
// margin), at any scale factor. Qt's own sizing clamps it to a fixed width
// and leaves long first lines cut.
class FittedMessageBox : public QMessageBox {
 public:
  FittedMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                   QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void fit();
};

// A dialog as wide as its caption beside the window frame's buttons needs,
// each time it is shown.
void fit_caption(QDialog* dialog);

// A question answered before it returns, in a fitted box.
QMessageBox::StandardButton ask_now(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton default_button);

}  // namespace quiltwin
