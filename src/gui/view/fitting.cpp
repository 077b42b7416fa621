// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/fitting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QScreen>

#include <algorithm>

namespace quiltwin {

namespace {

// Room the window frame takes beside a caption: its icon and buttons.
constexpr int kCaptionFrame = 140;

int widest_line(const QLabel* label) {
  int widest = 0;
  const QFontMetrics fm(label->font());
  for (const QString& line : label->text().split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

int caption_width(const QWidget* w) {
  return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(w->windowTitle()) + kCaptionFrame;
}

}  // namespace

FittedMessageBox::FittedMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                                   QWidget* parent)
    : QMessageBox(icon, caption, text, buttons, parent) {}

void FittedMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);  // Qt's own sizing first, which this widens
  fit();
}

bool FittedMessageBox::event(QEvent* event) {
  const bool handled = QMessageBox::event(event);
  // Qt sizes the box anew on each layout request: widened again after it.
  if (event->type() == QEvent::LayoutRequest && isVisible()) fit();
  return handled;
}

void FittedMessageBox::fit() {
  QLayout* grid = layout();
  auto* text = findChild<QLabel*>("qt_msgbox_label");
  if (!grid || !text) return;
  auto* details = findChild<QLabel*>("qt_msgbox_informativelabel");
  const QScreen* on = screen() ? screen() : QApplication::primaryScreen();
  const int limit = on ? on->availableGeometry().width() * 9 / 10 : 1000;
  // What lies around the text: the icon, the margins, the spacing.
  grid->activate();
  const int around = std::max(0, width() - text->width());
  int wanted = widest_line(text);
  if (details && !details->text().isEmpty()) wanted = std::max(wanted, widest_line(details));
  const int w = std::clamp(std::max(width(), wanted + around + 2), 0, std::max(limit, width()));
  QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
  wraps.setHeightForWidth(true);
  for (QLabel* l : {text, details}) {
    if (!l) continue;
    l->setWordWrap(true);
    l->setSizePolicy(wraps);
    l->setMinimumWidth(0);
  }
  setFixedWidth(std::max(w, std::min(caption_width(this), limit)));
  grid->activate();
  const int h = grid->hasHeightForWidth() ? grid->totalHeightForWidth(this->width()) : grid->totalSizeHint().height();
  setFixedHeight(std::max(h, grid->totalMinimumSize().height()));
  // What this changed asks for a layout again, which would undo it.
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

namespace {

// Widens its dialog to its caption each time it is shown: a resize, not a
// minimum, so that the layout's own minimum still holds.
class CaptionFit : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QWidget*>(watched);
    if (dialog && event->type() == QEvent::Show) {
      const QScreen* on = dialog->screen() ? dialog->screen() : QApplication::primaryScreen();
      const int limit = on ? on->availableGeometry().width() * 9 / 10 : 1000;
      const int wanted = std::min(caption_width(dialog), limit);
      if (dialog->width() < wanted) dialog->resize(wanted, dialog->height());
    }
    return false;
  }
};

}  // namespace

void fit_caption(QDialog* dialog) { dialog->installEventFilter(new CaptionFit(dialog)); }

QMessageBox::StandardButton ask_now(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton default_button) {
  FittedMessageBox box(icon, caption, text, buttons, parent ? parent : QApplication::activeWindow());
  box.setDefaultButton(default_button);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace quiltwin
