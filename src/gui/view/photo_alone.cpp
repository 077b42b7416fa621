// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/photo_alone.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/view/orientation.h"
#include "core/view/reduce.h"
#include "gui/document/beside_window.h"
#include "gui/document/dib_doc.h"
#include "gui/document/job_queue.h"
#include "gui/view/dib_view.h"

namespace quiltwin {

namespace {

// Shows a document's photo alone on black, fitted to a frameless window. A change of the picture
// or of the window's size leads to picture_changed(), which has the fitted image made beside the
// window and posted back into fitted_; paintEvent() only centres and draws that. making_ is the
// cancel flag of the request under way, and its identity tells the current result from outdated
// ones. Keys and the slideshow timer only emit step_requested(): the receiver has to change the
// photo.
constexpr int kPointerHidesAfterMs = 1500;

}  // namespace

PhotoAlone::PhotoAlone(CDibDoc* doc, bool upright)
    : QWidget(nullptr, Qt::FramelessWindowHint), doc_(doc), upright_(upright) {
  setObjectName("photo_alone");
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt then leaves the background unerased, so paintEvent() has to fill the whole window itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and a hidden pointer would not
  // come back.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(doc->title());
  hide_pointer_.setSingleShot(true);
  hide_pointer_.setInterval(kPointerHidesAfterMs);
  connect(&hide_pointer_, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
  hide_pointer_.start();
  // The second argument tells a timed step (true) from one asked for by a key (false).
  connect(&slideshow_, &QTimer::timeout, this, [this] { emit step_requested(Step::Next, true); });
  for (auto signal : {&CDibDoc::redraw_requested, &CDibDoc::reloaded, &CDibDoc::full_ready})
    connect(doc, signal, this, &PhotoAlone::picture_changed);
  connect(doc, &CDibDoc::image_replaced, this, [this] { picture_changed(); });
  connect(doc, &CDibDoc::title_changed, this, [this] {
    if (doc_) setWindowTitle(doc_->title());
  });
  connect(doc, &QObject::destroyed, this, &QWidget::close);
}

// The job shares ownership of the flag, so it can still read it after the window is gone.
PhotoAlone::~PhotoAlone() {
  if (making_) *making_ = true;
}

void PhotoAlone::start_slideshow(int interval_ms) {
  slideshow_on_ = true;
  slideshow_.start(std::max(200, interval_ms));
}

// In device pixels, not logical ones: a 1000x800 window at ratio 2 offers 2000x1600, so an upright
// 4000x2000 photo gets k = min(0.5, 0.8) and becomes 2000x1000. Empty without an image.
QSize PhotoAlone::fit_size() const {
  if (!doc_ || !doc_->has_dib()) return {};
  const int tag = upright_ ? shown_orientation(doc_->orientation()) : 1;
  const Point up = upright_size(doc_->image_width(), doc_->image_height(), tag);
  const double dpr = devicePixelRatioF();
  const double k = std::min(width() * dpr / up.x, height() * dpr / up.y);
  return QSize(std::max(1, static_cast<int>(std::floor(up.x * k))),
               std::max(1, static_cast<int>(std::floor(up.y * k))));
}

void PhotoAlone::picture_changed() {
  if (!doc_ || !doc_->has_dib() || width() <= 0) return;
  if (making_) *making_ = true;  // what was asked for the picture before is of no use
  const int tag = upright_ ? shown_orientation(doc_->orientation()) : 1;
  const QSize fit = fit_size();
  // The stored picture's size at the fitted scale: reduced beside the window,
  // then turned upright.
  const QSize stored = swaps_axes(tag) ? fit.transposed() : fit;
  const SharedDib bitmap = doc_->dib();
  const Affine m = file_to_upright(stored.width(), stored.height(), tag);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  making_ = cancel;
  const QPointer<PhotoAlone> self(this);
  const QImage whole = doc_->storage_image();  // a count of the same bitmap, for one smaller than the screen
  run_beside_window([self, bitmap, stored, m, tag, cancel, whole] {
    if (cancel->load()) return;
    const ReducedPicture reduced = reduce_picture(*bitmap, stored.width(), stored.height(), cancel.get());
    if (cancel->load()) return;
    QImage out;
    if (!reduced.empty()) {
      // This QImage only wraps the buffer of reduced, which ends with the job; copy() gives out
      // pixels of its own.
      out = QImage(reduced.pixels.data(), reduced.width, reduced.height, static_cast<qsizetype>(reduced.stride),
                   QImage::Format_BGR888)
                .copy();
    } else {
      // Smaller than the screen (a first look, or a small photo): enlarged
      // smoothly, from the bottom-up rows.
      out = whole.mirrored(false, true).scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (tag != 1) out = out.transformed(QTransform(m.a, m.d, m.b, m.e, 0, 0));
    post_to(QCoreApplication::instance(), [self, out, cancel] {
      // Compares the pointers, not the flag's value: a later request has put its own flag in
      // making_, so a late result cannot replace a newer one.
      if (!self || self->making_ != cancel) return;
      self->making_ = nullptr;
      self->fitted_ = out;
      self->update();
    });
  });
}

void PhotoAlone::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (fitted_.isNull()) return;
  const double dpr = devicePixelRatioF();
  // Back to logical units, so that one image pixel covers one screen pixel.
  const QSizeF size = QSizeF(fitted_.size()) / dpr;
  const QRectF at(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  p.drawImage(at, fitted_);
}

void PhotoAlone::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_F11) {
    close();
    return;
  }
  // Tested before the step keys, so that Space pauses a slideshow even if it is also one of them.
  // start() without an argument keeps the interval already set.
  if (key == Qt::Key_Space && slideshow_on_) {  // pauses, and goes on
    if (slideshow_.isActive())
      slideshow_.stop();
    else
      slideshow_.start();
    return;
  }
  for (const StepKey& s : step_keys())
    if (s.key == key) {
      emit step_requested(s.step, false);
      if (slideshow_.isActive()) slideshow_.start();  // a whole interval for the photo stepped to
      return;
    }
  QWidget::keyPressEvent(event);
}

void PhotoAlone::mouseMoveEvent(QMouseEvent* event) {
  unsetCursor();
  hide_pointer_.start();
  QWidget::mouseMoveEvent(event);
}

// Qt also sends a resize before the first show, which is what asks for the first picture.
void PhotoAlone::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  picture_changed();
}

void PhotoAlone::closeEvent(QCloseEvent* event) {
  slideshow_.stop();
  emit ended();
  QWidget::closeEvent(event);
}

}  // namespace quiltwin
