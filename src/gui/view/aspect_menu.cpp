// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/aspect_menu.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QSettings>

#include <numeric>

namespace quiltwin {

namespace {

// Offers frame aspects in a menu and remembers the one picked. Every pick goes through keep(),
// which sets the options and the "FrameAspect" setting together; remembered_aspect() reads that
// setting back. Check marks, the photo's aspect and the Custom caption are worked out while the
// menu is filled, so it must be filled again after any of them changes. The actions hold options
// by reference, so it must outlive the menu.
void keep(AppOptions& options, Aspect aspect) {
  options.frame_aspect = aspect;
  QSettings().setValue("FrameAspect", QString::fromStdString(format_aspect(aspect)));
}

}  // namespace

// A missing or unreadable setting gives Aspect{}, the same value the Free entry stores.
Aspect remembered_aspect() {
  return parse_aspect(QSettings().value("FrameAspect").toString().toStdString()).value_or(Aspect{});
}

void fill_aspect_menu(QMenu* menu, AppOptions& options, const std::function<Aspect()>& original,
                      const std::function<void()>& chosen) {
  menu->clear();
  auto* group = new QActionGroup(menu);
  auto add = [&](const QString& text, Aspect aspect, bool checked) {
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    group->addAction(a);
    // aspect and chosen are copied, as the locals are gone when the action fires. keep() runs
    // before chosen(), so the callback already finds the new aspect in the options.
    QObject::connect(a, &QAction::triggered, menu, [&options, aspect, chosen] {
      keep(options, aspect);
      chosen();
    });
    return a;
  };
  const Aspect now = options.frame_aspect;
  add(QCoreApplication::translate("Quiltwin", "&Free"), {}, now.free());
  Aspect photo = original ? original() : Aspect{};
  if (!photo.free()) {
    // Reduced to lowest terms so that it can equal a listed ratio: 6000 x 4000 has the divisor
    // 2000 and becomes 3:2.
    const int g = std::gcd(photo.width, photo.height);
    photo = {photo.width / g, photo.height / g};
  }
  // Without a photo both aspects may be free and compare equal; the test on now keeps Original
  // unchecked then.
  QAction* own = add(QCoreApplication::translate("Quiltwin", "&Original"), photo, !now.free() && now == photo);
  own->setEnabled(!photo.free());
  menu->addSeparator();
  const Aspect usual[] = {{1, 1}, {3, 2}, {2, 3}, {4, 3}, {3, 4}, {4, 5}, {5, 4}, {16, 9}, {9, 16}};
  // Tells whether an entry above Custom already stands for the aspect in force. With 7:5 in force
  // and a 3:2 photo it stays false, so Custom is checked and shows 7:5 in its caption.
  bool listed = now.free() || now == photo;
  for (const Aspect& a : usual) {
    add(QString::fromStdString(format_aspect(a)), a, now == a);
    listed = listed || now == a;
  }
  menu->addSeparator();
  // Custom: any W:H, asked for; the one in force shown when it is none of the above.
  const QString custom =
      listed
          ? QCoreApplication::translate("Quiltwin", "&Custom...")
          : QCoreApplication::translate("Quiltwin", "&Custom (%1)...").arg(QString::fromStdString(format_aspect(now)));
  QAction* other = menu->addAction(custom);
  other->setCheckable(true);
  other->setChecked(!listed);
  group->addAction(other);
  QObject::connect(other, &QAction::triggered, menu, [&options, chosen, now] {
    // Asked again, with why, until it is an aspect or the user cancels.
    QString label = QCoreApplication::translate("Quiltwin", "Width : height (for example 7:5):");
    QString text = QString::fromStdString(format_aspect(now.free() ? Aspect{7, 5} : now));
    // text keeps what was typed, so a rejected entry comes back for correcting. Cancelling leaves
    // both options and setting unchanged.
    for (;;) {
      bool ok = false;
      text =
          QInputDialog::getText(QApplication::activeWindow(), QCoreApplication::translate("Quiltwin", "Frame Aspect"),
                                label, QLineEdit::Normal, text, &ok);
      if (!ok) return;
      if (const std::optional<Aspect> asked = parse_aspect(text.trimmed().toStdString())) {
        keep(options, *asked);
        chosen();
        return;
      }
      label = QString(QCoreApplication::translate(
                          "Quiltwin", "\"%1\" is no aspect: give width and height, each from 1 to 1000 (7:5):"))
                  .arg(text);
    }
  });
}

}  // namespace quiltwin
