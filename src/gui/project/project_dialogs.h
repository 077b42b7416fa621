// SPDX-License-Identifier: GPL-3.0-or-later
// The project's dialogs: Add Frame, the frame list, and Save Project.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/app/app_options.h"
#include "core/project/frame_list.h"
#include "core/project/join.h"

namespace quiltwin {

// "Project - Add Frame": the drop options the frame is added with.
class CAddFrameDlg : public QDialog {
  Q_OBJECT

 public:
  CAddFrameDlg(const AppOptions& options, int drop_logo, int drop_legend, QWidget* parent = nullptr);
  int drop_logo() const;
  int drop_legend() const;

 private:
  QCheckBox* logo_;
  QRadioButton* legends_[4];
};

// "Project - Show Frame List": the entries, and deleting them.
class CFrameListDlg : public QDialog {
  Q_OBJECT

 public:
  CFrameListDlg(FrameList& list, QWidget* parent = nullptr);
  void on_delete();

 private:
  void fill();
  FrameList& list_;
  QTreeWidget* view_;
  QLabel* count_;
};

// "Project - Save": the grid layout and the file comment.
class CSaveProjectDlg : public QDialog {
  Q_OBJECT

 public:
  // frames: how many the project holds, for Fit.
  CSaveProjectDlg(ProjectLayout& layout, const AppOptions& options, int frames = 0, QWidget* parent = nullptr);
  void accept() override;
  QGroupBox* comment_group() const { return comment_group_; }

 private:
  ProjectLayout& layout_;
  QLineEdit* columns_;
  QLineEdit* rows_;
  QLineEdit* h_spacing_;
  QLineEdit* v_spacing_;
  QLineEdit* comment_;
  QGroupBox* comment_group_;
};

}  // namespace quiltwin
