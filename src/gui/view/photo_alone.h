// SPDX-License-Identifier: GPL-3.0-or-later
// The photo alone on the whole screen: fitted, upright as its window shows
// it, on black, and nothing else (no menu, bar, strip or window frame); the
// pointer hides while it is still. The photo window's stepping keys step;
// Escape or F11 return. A slideshow runs in it: a step each interval, Space
// pauses and goes on, Escape ends.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

#include "core/app/folder.h"

namespace quiltwin {

class CDibDoc;

class PhotoAlone : public QWidget {
  Q_OBJECT

 public:
  // upright: shown as its camera's tag asks (as its window shows it).
  PhotoAlone(CDibDoc* doc, bool upright);
  ~PhotoAlone() override;

  // A step each interval, onward, from the first photo after the last.
  void start_slideshow(int interval_ms);
  [[nodiscard]] bool slideshow_running() const { return slideshow_.isActive(); }
  // The picture painted, fitted to the screen (for tests).
  const QImage& shown() const { return fitted_; }

 signals:
  void step_requested(quiltwin::Step step, bool wrap);
  void ended();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void picture_changed();
  QSize fit_size() const;  // the upright picture fitted to this widget, in device pixels

  QPointer<CDibDoc> doc_;
  bool upright_;
  QImage fitted_;
  std::shared_ptr<std::atomic<bool>> making_;
  QTimer hide_pointer_;
  QTimer slideshow_;
  bool slideshow_on_ = false;
};

}  // namespace quiltwin
