// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/define_frame_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/app_options.h"
#include "gui/view/fitting.h"

namespace quiltwin {
namespace {

// Lets the user type a crop frame's size and offset as numbers. The constructor fills four boxes
// from the caller's CropRect, and accept() writes them back to the same object, which must
// therefore outlive the dialog. Cancelling leaves it unchanged.
QLineEdit* edit(const char* name, const QString& text) {
  auto* e = new QLineEdit(text);
  e->setObjectName(name);
  return e;
}

}  // namespace

CDefineFrameDlg::CDefineFrameDlg(CropRect& values, QWidget* parent) : QDialog(parent), values_(values) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", "Define Frame Parameters"));
  width_ = edit("width", QString::number(values.width));
  height_ = edit("height", QString::number(values.height));
  // A negative offset is "not set" and shows as an empty box.
  x_ = edit("x_offset", values.x_offset < 0 ? QString() : QString::number(values.x_offset));
  y_ = edit("y_offset", values.y_offset < 0 ? QString() : QString::number(values.y_offset));
  // The range starts at 0, so no minus sign can be typed: an unset offset can only be shown, and
  // left, as an empty box.
  for (QLineEdit* e : {width_, height_, x_, y_}) e->setValidator(new QIntValidator(0, 65500, e));
  auto* group = new QGroupBox(QCoreApplication::translate("Quiltwin", " Frame Parameters "));
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Width:")), 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Height:")), 0, 2);
  grid->addWidget(height_, 0, 3);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "X-Offset:")), 1, 0);
  grid->addWidget(x_, 1, 1);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Y-Offset:")), 1, 2);
  grid->addWidget(y_, 1, 3);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QCoreApplication::translate("Quiltwin", "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QCoreApplication::translate("Quiltwin", "Abbrechen"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  fit_caption(this);
}

// Reached from the OK button through the virtual QDialog::accept. The base call emits accepted()
// before values_ is written, so the caller reads the result after exec() returns.
void CDefineFrameDlg::accept() {
  QDialog::accept();
  auto number = [](QLineEdit* e) { return leading_integer(e->text().toStdString()); };
  // Width and height are always overwritten; only the offsets have an "unset" state to preserve.
  values_.width = number(width_);
  values_.height = number(height_);
  // An emptied offset box keeps the stored offset.
  if (!x_->text().isEmpty()) values_.x_offset = number(x_);
  // An offset of -1 shows as an empty box and stays -1 on OK, rather than turning into 0. A typed
  // 0 is stored as a real offset.
  if (!y_->text().isEmpty()) values_.y_offset = number(y_);
}

}  // namespace quiltwin
