// SPDX-License-Identifier: GPL-3.0-or-later
// "Define Frame Parameters": the frame's size and offsets typed in.
#pragma once

#include <QDialog>
#include <QLineEdit>

#include "core/vocabulary/crop_rect.h"

namespace quiltwin {

class CDefineFrameDlg : public QDialog {
  Q_OBJECT

 public:
  // Reads from and writes to values (the defined frame of the options).
  CDefineFrameDlg(CropRect& values, QWidget* parent = nullptr);
  void accept() override;

 private:
  CropRect& values_;
  QLineEdit* width_;
  QLineEdit* height_;
  QLineEdit* x_;
  QLineEdit* y_;
};

}  // namespace quiltwin
