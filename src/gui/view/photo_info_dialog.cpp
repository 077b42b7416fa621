// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/photo_info_dialog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/document/photo_info_text.h"
#include "gui/document/reason_text.h"
#include "gui/view/fitting.h"

namespace quiltwin {

// Builds the photo info window and returns it unshown, with closing set to delete it. The summary
// rows come first, then the reason text if there is one, then a tree of the file's fields grouped
// by section, and last the Close and Copy buttons. All the text is taken from info during this
// call, so info need not outlive it. Only a window with a field tree is given a size here;
// otherwise its layout decides.
QDialog* make_photo_info_dialog(const PhotoInfo& info, const QString& name, int shown_tag, QWidget* parent) {
  auto* box = new QDialog(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("photo_info");
  box->setWindowTitle(QString(QCoreApplication::translate("Quiltwin", "Photo Info - %1")).arg(name));
  auto* column = new QVBoxLayout(box);
  auto* form = new QFormLayout;
  for (const auto& [label, value] : photo_info_rows(info, shown_tag)) {
    auto* shown = new QLabel(value);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label + ":", shown);
  }
  column->addLayout(form);
  if (info.reason) {
    auto* why = new QLabel(reason_text(info.reason));
    why->setWordWrap(true);
    column->addWidget(why);
  }
  // Every field the file holds, by section.
  if (!info.fields.empty()) {
    auto* fields = new QTreeWidget;
    fields->setObjectName("photo_info_fields");
    fields->setColumnCount(2);
    fields->setHeaderLabels(
        {QCoreApplication::translate("Quiltwin", "Field"), QCoreApplication::translate("Quiltwin", "Value")});
    fields->setUniformRowHeights(true);
    fields->setWordWrap(false);
    // This list sets the order of the groups; a field whose section is not in it does not appear
    // in the tree.
    for (InfoSection section : {InfoSection::Camera, InfoSection::Date, InfoSection::Position, InfoSection::File}) {
      QTreeWidgetItem* title = nullptr;
      for (const InfoField& f : info.fields) {
        if (f.section != section) continue;
        // The heading is made at the section's first field, so a section without fields gets none.
        if (!title) {
          title = new QTreeWidgetItem(fields, {section_title(section)});
          // Spanning takes effect only on an item already in a tree, which the constructor above
          // saw to.
          title->setFirstColumnSpanned(true);
          QFont bold = title->font(0);
          bold.setBold(true);
          title->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(title, {QString::fromStdString(f.label), QString::fromStdString(f.value)});
        item->setToolTip(0, QString::fromStdString(f.key));
        // Rows do not wrap, so a value cut off by the column can be read whole here.
        item->setToolTip(1, QString::fromStdString(f.value));
      }
    }
    fields->expandAll();
    // Measured after expanding, since rows in a closed group do not count towards the width.
    fields->resizeColumnToContents(0);
    column->addWidget(fields, 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QPushButton* copy =
      buttons->addButton(QCoreApplication::translate("Quiltwin", "&Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName("copy_info");
  // Made now and captured by value: info is a reference and may be gone when Copy is clicked.
  const QString table = photo_info_table(info, shown_tag);
  QObject::connect(copy, &QPushButton::clicked, box, [table] { QGuiApplication::clipboard()->setText(table); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::accept);
  column->addWidget(buttons);
  fit_caption(box);
  if (!info.fields.empty()) {
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // At most nine tenths of the screen: 1920 x 1080 gives 640 x 560, 600 x 500 gives 540 x 450.
    box->resize(std::min(640, screen.width() * 9 / 10), std::min(560, screen.height() * 9 / 10));
  }
  return box;
}

}  // namespace quiltwin
