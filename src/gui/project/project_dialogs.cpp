// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/project/project_dialogs.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/view/fitting.h"

namespace quiltwin {
namespace {

// Builds three project dialogs from translated texts and moves their values to and from the
// caller. The add-frame dialog changes nothing itself: its choices are read back through
// drop_logo() and drop_legend(). The frame list works on the caller's FrameList directly, so a
// confirmed deletion stands however the dialog is closed. The save dialog writes to the caller's
// ProjectLayout only in accept(). The latter two keep references, so the list and the layout must
// outlive them.
QDialogButtonBox* ok_cancel(QDialog* d) {
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QCoreApplication::translate("Quiltwin", "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QCoreApplication::translate("Quiltwin", "Abbrechen"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

// builtin is both the English text and the translation key. Callers mark it with
// QT_TRANSLATE_NOOP, because the translation tools cannot collect a key that reaches translate()
// as a variable. It is translated first and then passed to relabelled() with the text from the
// options.
QString label(const char* builtin, const std::string& text) {
  return QString::fromStdString(relabelled(QCoreApplication::translate("Quiltwin", builtin).toStdString(), text));
}

}  // namespace

CAddFrameDlg::CAddFrameDlg(const AppOptions& o, int drop_logo, int drop_legend, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", "Project - Add Frame"));
  auto* layout = new QVBoxLayout(this);
  logo_ = new QCheckBox(label(QT_TRANSLATE_NOOP("Quiltwin", "Drop Logo"), o.logo_text));
  logo_->setObjectName("drop_logo");
  logo_->setChecked(drop_logo != 0);
  layout->addWidget(logo_);
  // The order is the meaning: the index here is the drop_legend value, the index into legend_text
  // and the number drop_legend() returns. Moving an entry changes all three.
  const char* names[4] = {QT_TRANSLATE_NOOP("Quiltwin", "No Legend"), QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 1"),
                          QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 2"),
                          QT_TRANSLATE_NOOP("Quiltwin", "Drop Legend 3")};
  for (int i = 0; i < 4; ++i) {
    // Made without a parent; addWidget below hands the button to the dialog. Radio buttons with
    // one parent exclude each other, so no button group is needed.
    legends_[i] = new QRadioButton(label(names[i], o.legend_text[i]));
    legends_[i]->setObjectName(QString("legend%1").arg(i));
    layout->addWidget(legends_[i]);
  }
  // A value outside 0 to 3 falls back to "No Legend": 4 and -1 both check button 0, so the array
  // is not read past its end and one button is checked from the start.
  legends_[drop_legend >= 0 && drop_legend <= 3 ? drop_legend : 0]->setChecked(true);
  layout->addWidget(ok_cancel(this));
  fit_caption(this);
}

int CAddFrameDlg::drop_logo() const { return logo_->isChecked() ? 1 : 0; }

int CAddFrameDlg::drop_legend() const {
  for (int i = 0; i < 4; ++i)
    if (legends_[i]->isChecked()) return i;
  return 0;
}

// Keeps a reference to the caller's list, not a copy; fill() and on_delete() both work on it.
// fill() comes last because it needs view_ and count_ to exist.
CFrameListDlg::CFrameListDlg(FrameList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", "Project - Show Frame List"));
  view_ = new QTreeWidget;
  view_->setObjectName("frames");
  view_->setRootIsDecorated(false);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setHeaderLabels(
      {QCoreApplication::translate("Quiltwin", "Nr."), QCoreApplication::translate("Quiltwin", "Filename"),
       QCoreApplication::translate("Quiltwin", "Cropspec"), QCoreApplication::translate("Quiltwin", "Block"),
       QCoreApplication::translate("Quiltwin", "Lo."), QCoreApplication::translate("Quiltwin", "Le.")});
  // One width for each of the six header labels above, in the same order; a new column needs an
  // entry in both and a larger loop bound.
  const int widths[6] = {32, 96, 96, 48, 32, 32};
  for (int c = 0; c < 6; ++c) view_->setColumnWidth(c, widths[c]);
  // Styled items lose the style's selection colours: give them back, or
  // selected rows are white on white.
  view_->setStyleSheet(
      "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }QTreeView::item:selected "
      "{ background: palette(highlight); color: palette(highlighted-text); }");
  count_ = new QLabel;
  count_->setObjectName("count");
  auto* remove = new QPushButton(QCoreApplication::translate("Quiltwin", "Delete"));
  remove->setObjectName("delete");
  connect(remove, &QPushButton::clicked, this, &CFrameListDlg::on_delete);
  auto* ok = new QPushButton(QCoreApplication::translate("Quiltwin", "OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(count_, 1);
  row->addWidget(remove);
  row->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  layout->addLayout(row);
  resize(420, 320);
  fit_caption(this);
  fill();
}

// Rebuilds the whole view, so that row i is entry i of the list. on_delete() uses row numbers as
// list indices and depends on this: sorting or filtering the view would make it delete the wrong
// frames. Clearing also drops the selection and the current row.
void CFrameListDlg::fill() {
  count_->setText(QString(QCoreApplication::translate("Quiltwin", "%1 Frames in List")).arg(list_.count));
  view_->clear();
  for (int i = 0; i < list_.count; ++i) {
    QStringList texts;
    for (const std::string& t : frame_row_texts(list_, i)) texts << QString::fromStdString(t);
    view_->addTopLevelItem(new QTreeWidgetItem(texts));
  }
}

// Deletes the selected rows or, when none is selected, the row with the focus. The list is
// untouched until the user has confirmed.
void CFrameListDlg::on_delete() {
  QList<int> selected;
  // Walks the rows from top to bottom rather than asking the view for its selection, so the
  // indices come out ascending and the first one is the lowest.
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    if (view_->topLevelItem(i)->isSelected()) selected << i;
  const int n = static_cast<int>(selected.size());
  const QModelIndex focus = view_->currentIndex();
  // -1 means there is neither a selection nor a current row, as in an empty list.
  const int first = n ? selected.first() : focus.isValid() ? focus.row() : -1;
  if (first < 0) {
    static_cast<void>(ask_now(this, QMessageBox::Warning, QCoreApplication::translate("Quiltwin", "Delete Frames"),
                              QCoreApplication::translate("Quiltwin", "No Frame selected."), QMessageBox::Ok,
                              QMessageBox::Ok));
    return;
  }
  // Rows count from 0, the question from 1: a single selected row 2 asks about frame Nr. 3.
  const QString question =
      n > 1 ? QString(QCoreApplication::translate("Quiltwin", "Delete %1 Frames?")).arg(n)
            : QString(QCoreApplication::translate("Quiltwin", "Delete Frame Nr. %1?")).arg(first + 1);
  if (ask_now(this, QMessageBox::Warning, QCoreApplication::translate("Quiltwin", "Delete Frames"), question,
              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
    return;
  // Old marks are cleared first, or frames marked earlier would be deleted along with these. first
  // is marked on its own because selected is empty when only the focus chose the row. With rows 1
  // and 3 selected, marks 1 and 3 are set, the first of them twice.
  list_.marks = {};
  list_.marks[first] = 1;
  for (int i : selected) list_.marks[i] = 1;
  delete_marked_frames(list_);
  // Entries behind a deleted one may now have other indices, so the rows are built anew before the
  // next click can use them.
  fill();
}

// Shows the layout's present values. frames serves the Fit button alone and is not stored in the
// layout.
CSaveProjectDlg::CSaveProjectDlg(ProjectLayout& layout, const AppOptions& o, int frames, QWidget* parent)
    : QDialog(parent), layout_(layout) {
  setWindowTitle(QCoreApplication::translate("Quiltwin", "Project - Save"));
  auto field = [](const char* name, const QString& text) {
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
  };
  columns_ = field("columns", QString::number(layout.columns));
  rows_ = field("rows", QString::number(layout.rows));
  h_spacing_ = field("h_spacing", QString::number(layout.h_spacing));
  v_spacing_ = field("v_spacing", QString::number(layout.v_spacing));
  // No JPEG image is larger than 65500 pixels: nothing above can make a grid.
  for (QLineEdit* e : {columns_, rows_, h_spacing_, v_spacing_}) e->setValidator(new QIntValidator(0, 65500, e));
  comment_ = field("comment", QString::fromStdString(layout.comment));
  comment_->setMaxLength(255);
  auto* size = new QGroupBox(QCoreApplication::translate("Quiltwin", " Define Size "));
  auto* grid = new QGridLayout(size);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Columns")), 0, 0);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Rows")), 0, 2);
  grid->addWidget(columns_, 1, 0);
  grid->addWidget(new QLabel("x"), 1, 1);
  grid->addWidget(rows_, 1, 2);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Spacing")), 2, 0);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Horizontal")), 3, 0);
  grid->addWidget(new QLabel(QCoreApplication::translate("Quiltwin", "Vertical")), 3, 2);
  grid->addWidget(h_spacing_, 4, 0);
  grid->addWidget(v_spacing_, 4, 2);
  // Fit: the columns and rows that hold the project's frames.
  auto* fit = new QPushButton(QCoreApplication::translate("Quiltwin", "F&it"));
  fit->setObjectName("fit");
  // Keeps Enter on the OK button even while Fit has the focus.
  fit->setAutoDefault(false);
  fit->setToolTip(QCoreApplication::translate("Quiltwin", "As many columns and rows as the frames need"));
  // Fills in the two boxes only; the spacing stays as typed, and the layout changes only if the
  // dialog is then accepted. frames is captured by value, since the parameter is gone by the time
  // of a click.
  connect(fit, &QPushButton::clicked, this, [this, frames] {
    int columns = 1, rows = 1;
    fit_layout(frames, columns, rows);
    columns_->setText(QString::number(columns));
    rows_->setText(QString::number(rows));
  });
  grid->addWidget(fit, 1, 3);
  // The settings' file comment is a hint in the caption only.
  comment_group_ = new QGroupBox(
      o.file_comment.empty()
          ? QCoreApplication::translate("Quiltwin", " File Comment ")
          : QCoreApplication::translate("Quiltwin", " File Comment (%1) ").arg(QString::fromStdString(o.file_comment)));
  comment_group_->setObjectName("comment_group");
  (new QVBoxLayout(comment_group_))->addWidget(comment_);
  auto* layout_box = new QVBoxLayout(this);
  layout_box->addWidget(size);
  layout_box->addWidget(comment_group_);
  layout_box->addWidget(ok_cancel(this));
  fit_caption(this);
}

// The OK button is connected to QDialog::accept, which is virtual, so the click arrives here;
// Cancel goes to reject() and leaves the layout as it was. The base call comes first and emits
// accepted() before layout_ is written: read the layout after exec() returns, not in a slot on
// that signal.
void CSaveProjectDlg::accept() {
  QDialog::accept();
  // The validator lets a number too large but of no more digits stand as unfinished input, and a
  // click on OK does not consult it. So the upper limit is applied again: 70000 becomes 65500.
  auto number = [](QLineEdit* e) { return std::min(leading_integer(e->text().toStdString()), 65500); };
  layout_.columns = number(columns_);
  layout_.rows = number(rows_);
  layout_.h_spacing = number(h_spacing_);
  layout_.v_spacing = number(v_spacing_);
  // The 255 counts QString's UTF-16 units, not bytes; the UTF-8 string stored may be longer, as
  // "ä" takes two bytes.
  layout_.comment = comment_->text().left(255).toStdString();
}

}  // namespace quiltwin
