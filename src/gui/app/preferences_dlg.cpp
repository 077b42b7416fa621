// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/preferences_dlg.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app/settings_file.h"
#include "gui/app/messages.h"
#include "gui/document/reason_text.h"
#include "gui/view/fitting.h"

namespace quiltwin {
namespace {

// Lays out the preferences dialog and carries its choices between the widgets, the caller's
// AppOptions and QSettings. The constructor copies the options into the dialog's fields, builds
// the widgets and lets select_buttons tick those that match. Save and Load work on the options and
// the settings file at once. OK stores four choices in QSettings, writes the radio groups into the
// options and leaves the two preset check boxes in fields, which run_preferences then copies. The
// options must outlive the dialog, which writes to them directly.
QGroupBox* group(const char* title, QList<QWidget*> items) {
  auto* g = new QGroupBox(QCoreApplication::translate("Quiltwin", title));
  auto* layout = new QVBoxLayout(g);
  auto* buttons = new QButtonGroup(g);
  for (QWidget* w : items) {
    layout->addWidget(w);
    // Joining the button group makes the radio buttons exclusive; other widgets would only be laid
    // out.
    if (auto* r = qobject_cast<QRadioButton*>(w)) buttons->addButton(r);
  }
  return g;
}

QRadioButton* radio(const QString& text, const QString& name) {
  auto* r = new QRadioButton(text);
  r->setObjectName(name);
  return r;
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(AppOptions& o, QWidget* parent) : QDialog(parent), options_(o) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", "Preferences"));
  drop_logo = o.drop_logo;
  define_frame = o.define_frame;
  coding_method = o.coding_method;
  copy_option = o.copy_option;
  drop_legend = o.drop_legend;
  // The macro only marks these texts for translation; the loops below translate them. A text's
  // index is also the option's value, so coding_method 1 is "Huffman optimized", and reordering a
  // list would change what stored settings mean.
  const char* codings[3] = {QT_TRANSLATE_NOOP("Quiltwin", "Huffman default"),
                            QT_TRANSLATE_NOOP("Quiltwin", "Huffman optimized"),
                            QT_TRANSLATE_NOOP("Quiltwin", "Arithmetic")};
  const char* copies[3] = {QT_TRANSLATE_NOOP("Quiltwin", "None"), QT_TRANSLATE_NOOP("Quiltwin", "Comments"),
                           QT_TRANSLATE_NOOP("Quiltwin", "All")};
  const char* legends[4] = {QT_TRANSLATE_NOOP("Quiltwin", "No Legend"), QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 1"),
                            QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 2"),
                            QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 3")};
  for (int i = 0; i < 3; ++i)
    coding_[i] = radio(QCoreApplication::translate("Quiltwin", codings[i]), QString("coding%1").arg(i));
  for (int i = 0; i < 3; ++i)
    copy_[i] = radio(QCoreApplication::translate("Quiltwin", copies[i]), QString("copy%1").arg(i));
  // legend_text is read at 0 to 3, so "No Legend" needs an entry too.
  for (int i = 0; i < 4; ++i)
    legend_[i] = radio(QString::fromStdString(relabelled(
                           QCoreApplication::translate("Quiltwin", legends[i]).toStdString(), o.legend_text[i])),
                       QString("legend%1").arg(i));
  logo_ = new QCheckBox(QString::fromStdString(
      relabelled(QCoreApplication::translate("Quiltwin", "Drop Logo").toStdString(), o.logo_text)));
  logo_->setObjectName("drop_logo");
  define_ = new QCheckBox(QCoreApplication::translate("Quiltwin", "Define Frame"));
  define_->setObjectName("define_frame");
  open_fitted_ = new QCheckBox(QCoreApplication::translate("Quiltwin", "Fit photos larger than their window"));
  open_fitted_->setObjectName("open_fitted");
  // This choice and the three after it live in QSettings, not in the options, so the Save and Load
  // buttons do not touch them. The three check boxes are ticked when nothing was stored yet.
  open_fitted_->setChecked(QSettings().value("OpenFitted", true).toBool());
  show_upright_ = new QCheckBox(
      QCoreApplication::translate("Quiltwin", "Show photos upright, as their camera's orientation tag asks"));
  show_upright_->setObjectName("show_upright");
  show_upright_->setChecked(QSettings().value("ShowUpright", true).toBool());
  keep_date_ = new QCheckBox(QCoreApplication::translate("Quiltwin", "A photo turned in place keeps its file's date"));
  keep_date_->setObjectName("keep_date");
  keep_date_->setChecked(QSettings().value("KeepDateWhenTurning", true).toBool());
  slideshow_ = new QSpinBox;
  slideshow_->setObjectName("slideshow_seconds");
  slideshow_->setRange(1, 60);
  slideshow_->setSuffix(QCoreApplication::translate("Quiltwin", " s per photo"));
  // A stored 0, or text that is no number, becomes 1, and 90 becomes 60.
  slideshow_->setValue(std::clamp(QSettings().value("SlideshowSeconds", 4).toInt(), 1, 60));

  auto* presets = new QGroupBox(QCoreApplication::translate("Quiltwin", " Options Preset "));
  auto* preset_layout = new QVBoxLayout(presets);
  preset_layout->addWidget(logo_);
  // Only the legends are exclusive; the logo and frame boxes in the same group box can be ticked
  // along with any of them.
  auto* legend_group = new QButtonGroup(presets);
  for (QRadioButton* r : legend_) {
    preset_layout->addWidget(r);
    legend_group->addButton(r);
  }
  preset_layout->addWidget(define_);

  auto* ok = new QPushButton(QCoreApplication::translate("Quiltwin", "&OK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QCoreApplication::translate("Quiltwin", "&Cancel"));
  auto* save = new QPushButton(QCoreApplication::translate("Quiltwin", "&Save"));
  save->setObjectName("save");
  auto* load = new QPushButton(QCoreApplication::translate("Quiltwin", "&Load"));
  load->setObjectName("load");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &CPreferencesDlg::on_save);
  connect(load, &QPushButton::clicked, this, &CPreferencesDlg::on_load);

  // The groups side by side above the wide one and the buttons, so that
  // the dialog fits a small screen at a large scale factor.
  auto* layout = new QGridLayout(this);
  auto* coding = group(QT_TRANSLATE_NOOP("Quiltwin", " Entropy Coding Method "), {coding_[0], coding_[1], coding_[2]});
  auto* copy = group(QT_TRANSLATE_NOOP("Quiltwin", " Marker Copy Option "), {copy_[0], copy_[1], copy_[2]});
  // The cast holds because group gives its box a QVBoxLayout. The stretch keeps the buttons at the
  // top when the row is as tall as the presets beside them.
  for (QGroupBox* g : {coding, copy}) static_cast<QVBoxLayout*>(g->layout())->addStretch();
  layout->addWidget(coding, 0, 0);
  layout->addWidget(copy, 0, 1);
  layout->addWidget(presets, 0, 2);
  auto* opening = new QGroupBox(QCoreApplication::translate("Quiltwin", " Opening "));
  auto* opening_layout = new QVBoxLayout(opening);
  // The slideshow's interval beside the first box keeps the dialog low.
  auto* first_row = new QHBoxLayout;
  first_row->addWidget(open_fitted_);
  first_row->addStretch();
  auto* slideshow_label = new QLabel(QCoreApplication::translate("Quiltwin", "Sli&deshow:"));
  // Lets the label's shortcut, Alt+D, move the focus to the spin box.
  slideshow_label->setBuddy(slideshow_);
  first_row->addWidget(slideshow_label);
  first_row->addWidget(slideshow_);
  opening_layout->addLayout(first_row);
  opening_layout->addWidget(show_upright_);
  opening_layout->addWidget(keep_date_);
  layout->addWidget(opening, 1, 0, 1, 3);
  // Which file Save writes and Load reads.
  auto* where = new QLabel(QString(QCoreApplication::translate("Quiltwin", "Save and Load use %1"))
                               .arg(QFile::decodeName(QByteArray::fromStdString(o.settings_path))));
  where->setObjectName("settings_file");
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(where, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {save, load}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ok, cancel}) buttons->addWidget(b);
  layout->addLayout(buttons, 3, 0, 1, 3);
  // Must follow the creation of the radio buttons and both preset check boxes, as it uses them
  // without a test.
  select_buttons();
  fit_caption(this);
}

// 0, 1 and anything else for the last button of each group.
void CPreferencesDlg::select_buttons() {
  // A coding_method of 7 ticks "Arithmetic", and reading the buttons back then gives 2.
  coding_[coding_method == 0 ? 0 : coding_method == 1 ? 1 : 2]->setChecked(true);
  copy_[copy_option == 0 ? 0 : copy_option == 1 ? 1 : 2]->setChecked(true);
  // Both -1 and 9 tick the last legend, which reads back as 3.
  legend_[drop_legend >= 0 && drop_legend <= 2 ? drop_legend : 3]->setChecked(true);
  logo_->setChecked(drop_logo != 0);
  define_->setChecked(define_frame != 0);
}

// Writes straight into the options; the dialog's own coding_method, copy_option and drop_legend
// fields keep their earlier values. The last button of each group is not tested but taken when no
// other is checked, so a result is always in range.
void CPreferencesDlg::read_radio_groups() {
  options_.coding_method = coding_[0]->isChecked() ? 0 : coding_[1]->isChecked() ? 1 : 2;
  options_.copy_option = copy_[0]->isChecked() ? 0 : copy_[1]->isChecked() ? 1 : 2;
  options_.drop_legend = legend_[0]->isChecked() ? 0 : legend_[1]->isChecked() ? 1 : legend_[2]->isChecked() ? 2 : 3;
}

void CPreferencesDlg::accept() {
  // Stored only here, so leaving by Cancel keeps these four as they were.
  QSettings().setValue("OpenFitted", open_fitted_->isChecked());
  QSettings().setValue("ShowUpright", show_upright_->isChecked());
  QSettings().setValue("KeepDateWhenTurning", keep_date_->isChecked());
  QSettings().setValue("SlideshowSeconds", slideshow_->value());
  drop_logo = logo_->isChecked() ? 1 : 0;
  define_frame = define_->isChecked() ? 1 : 0;
  QDialog::accept();
  // accept only hides the dialog and sets its result, so the buttons can still be read. exec
  // returns after this handler has ended, so run_preferences finds the options already filled.
  read_radio_groups();
}

void CPreferencesDlg::on_save() {
  // The file is written from the options, so what the dialog shows has to go into them first. The
  // options in use therefore change along with the file, before OK is pressed.
  read_radio_groups();
  drop_logo = logo_->isChecked() ? 1 : 0;
  define_frame = define_->isChecked() ? 1 : 0;
  options_.drop_logo = drop_logo;
  options_.define_frame = define_frame;
  Reason why;
  // why is filled by the call when it fails and gives the box its text.
  if (!write_settings_file(options_, &why))
    show_information(QCoreApplication::translate("Quiltwin", "Cannot save the settings"), reason_text(why));
}

void CPreferencesDlg::on_load() {
  // The file is read into the options themselves. The values are then copied to the fields,
  // because select_buttons looks only at those.
  read_settings_file(options_);
  drop_logo = options_.drop_logo;
  define_frame = options_.define_frame;
  coding_method = options_.coding_method;
  copy_option = options_.copy_option;
  drop_legend = options_.drop_legend;
  select_buttons();  // exclusive groups: selecting one clears the others
}

void run_preferences(AppOptions& options, QWidget* parent) {
  CPreferencesDlg dialog(options, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  // Only these two are left to copy: accept has already put the radio groups into the options.
  options.drop_logo = dialog.drop_logo;
  options.define_frame = dialog.define_frame;
}

}  // namespace quiltwin
