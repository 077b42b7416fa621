// SPDX-License-Identifier: GPL-3.0-or-later
// "Preferences": coding method, marker copy option and the presets, with
// Save and Load of the settings file.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>

#include "core/app/app_options.h"

namespace quiltwin {

class CPreferencesDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPreferencesDlg(AppOptions& options, QWidget* parent = nullptr);
  void accept() override;
  void on_save();
  void on_load();

  // Working copies, as the command handler reads them after OK.
  int drop_logo = 0;
  int define_frame = 0;
  int coding_method = 0;
  int copy_option = 0;
  int drop_legend = 0;

 private:
  void select_buttons();
  void read_radio_groups();
  AppOptions& options_;
  QRadioButton* coding_[3];
  QRadioButton* copy_[3];
  QRadioButton* legend_[4];
  QCheckBox* logo_;
  QCheckBox* define_;
  QCheckBox* open_fitted_;   // kept in the settings store, not in quiltwin.inf
  QCheckBox* show_upright_;  // likewise
  QCheckBox* keep_date_;     // likewise
  QSpinBox* slideshow_;
};

// The Preferences command: the dialog, and on OK its check boxes.
void run_preferences(AppOptions& options, QWidget* parent);

}  // namespace quiltwin
