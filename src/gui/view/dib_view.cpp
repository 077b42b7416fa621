// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/dib_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>

#include <algorithm>
#include <mutex>

#include "core/document/clipboard_dib.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "core/transform/rotate.h"
#include "core/view/aspect.h"
#include "core/view/orientation.h"
#include "core/view/reduce.h"
#include "gui/document/beside_window.h"
#include "gui/document/dib_doc.h"
#include "gui/document/job_queue.h"
#include "gui/document/reason_text.h"
#include "gui/view/aspect_menu.h"
#include "gui/view/define_frame_dlg.h"

namespace quiltwin {
namespace {

const QColor kGrey(128, 128, 128);
const QColor kGridColour(85, 85, 85);
// Pixels a turn would leave out, darkened red while it is asked.
const QColor kLeftOut(160, 0, 0, 150);

// The counterpart of grip_of; no grip gives Idle.
MouseMode grip_mode(FrameGrip g) {
  switch (g) {
    case FrameGrip::Left:
      return MouseMode::GripLeft;
    case FrameGrip::Top:
      return MouseMode::GripTop;
    case FrameGrip::Right:
      return MouseMode::GripRight;
    case FrameGrip::Bottom:
      return MouseMode::GripBottom;
    case FrameGrip::TopLeft:
      return MouseMode::GripTopLeft;
    case FrameGrip::TopRight:
      return MouseMode::GripTopRight;
    case FrameGrip::BottomRight:
      return MouseMode::GripBottomRight;
    case FrameGrip::BottomLeft:
      return MouseMode::GripBottomLeft;
    case FrameGrip::None:
      break;
  }
  return MouseMode::Idle;
}

// The eight grip modes must have the values 4 to 11 in the order of this table: 4 gives Left, 11
// gives BottomLeft. Whoever reorders or extends MouseMode has to change the limits and the table
// with it.
FrameGrip grip_of(MouseMode m) {
  const int v = static_cast<int>(m);
  if (v < 4 || v > 11) return FrameGrip::None;
  static const FrameGrip grips[] = {FrameGrip::Left,        FrameGrip::Top,       FrameGrip::Right,
                                    FrameGrip::Bottom,      FrameGrip::TopLeft,   FrameGrip::TopRight,
                                    FrameGrip::BottomRight, FrameGrip::BottomLeft};
  return grips[v - 4];
}

// The pointer for the edge as it lies in the file; shown_cursor adapts it to a turned picture.
Qt::CursorShape grip_cursor(FrameGrip g) {
  switch (g) {
    case FrameGrip::Left:
    case FrameGrip::Right:
      return Qt::SizeHorCursor;
    case FrameGrip::Top:
    case FrameGrip::Bottom:
      return Qt::SizeVerCursor;
    case FrameGrip::TopLeft:
    case FrameGrip::BottomRight:
      return Qt::SizeFDiagCursor;
    case FrameGrip::TopRight:
    case FrameGrip::BottomLeft:
      return Qt::SizeBDiagCursor;
    case FrameGrip::None:
      break;
  }
  return Qt::ArrowCursor;
}

// The turn from the file's pixels to the upright picture's, for a painter.
QTransform turn_of(const Affine& m) { return QTransform(m.a, m.d, m.b, m.e, m.c, m.f); }

// A picture whose rows run top-down, as the upright one shows it.
QImage turned(const QImage& top_down, const Affine& m) {
  // The matrix's offsets are left out because QImage::transformed shifts the result to fit its new
  // bounds by itself.
  return top_down.transformed(QTransform(m.a, m.d, m.b, m.e, 0, 0));
}

// The one-pixel border of a rectangle, as a region.
QRegion border(const QRect& r) {
  // QRect's right() and bottom() are the last column and row inside it, so the four strips lie
  // within r.
  if (r.isEmpty()) return QRegion();
  QRegion b(r.left(), r.top(), r.width(), 1);
  b += QRect(r.left(), r.bottom(), r.width(), 1);
  b += QRect(r.left(), r.top(), 1, r.height());
  b += QRect(r.right(), r.top(), 1, r.height());
  return b;
}

}  // namespace

CDibView::CDibView(CDibDoc* doc, AppOptions* options, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), options_(options) {
  frame_ = initial_frame(options->define_frame != 0, options->defined_frame.width, options->defined_frame.height);
  drawn_frame_ = frame_;
  upright_ = QSettings().value("ShowUpright", true).toBool();
  doc_->attach_view();
  connect(doc_, &CDibDoc::redraw_requested, this, &CDibView::redraw);
  connect(doc_, &CDibDoc::reloaded, this, [this] {
    frame_ = initial_frame(options_->define_frame != 0, options_->defined_frame.width, options_->defined_frame.height);
    drawn_frame_ = frame_;
    hide_outline();
    update_scroll_bars();
    resolve_pending(frame_, doc_->image_width(), doc_->image_height());
    undo_.clear();  // frames of another picture
    redo_.clear();
    emit undo_changed();
    show_status_text();
    redraw();
  });
  connect(doc_, &CDibDoc::image_replaced, this, [this](int old_w, int old_h, int old_tag, bool other_photo) {
    if (other_photo) {  // a photo of its own: fitted anew, its own block grid
      if (QSettings().value("KeepFrameWhenStepping", false).toBool())
        keep_frame_where_shown(old_w, old_h, upright_ ? shown_orientation(old_tag) : 1);
      else
        frame_ = CropFrame{};
      drawn_frame_ = frame_;
      update_scroll_bars();
      fit_by_preference();
    } else {
      keep_frame(old_w, old_h);
    }
    update_scroll_bars();
    undo_.clear();  // frames of another picture
    redo_.clear();
    emit undo_changed();
    if (isActiveWindow()) show_status_text();
  });
  preview_timer_ = new QTimer(this);
  preview_timer_->setSingleShot(true);
  preview_timer_->setInterval(60);  // once the frame rests a moment
  connect(preview_timer_, &QTimer::timeout, this, &CDibView::request_drops_preview);
  autoscroll_ = new QTimer(this);
  autoscroll_->setInterval(30);
  connect(autoscroll_, &QTimer::timeout, this, [this] {
    if (!scroll_toward(last_client_)) return autoscroll_->stop();
    pointer_moved(last_client_, true);
  });
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted here
  viewport()->setAutoFillBackground(false);
  update_scroll_bars();
}

CDibView::~CDibView() {
  if (reduction_) reduction_->store(true);
  doc_->detach_view();
}

// A grip's cursor as the upright picture shows its edge.
Qt::CursorShape CDibView::shown_cursor(FrameGrip g) const {
  Qt::CursorShape c = grip_cursor(g);
  // When the turn swaps the axes, the file's left edge is shown as a horizontal one, so its
  // pointer has to point up and down.
  if (swaps_axes(tag())) {
    if (c == Qt::SizeHorCursor)
      c = Qt::SizeVerCursor;
    else if (c == Qt::SizeVerCursor)
      c = Qt::SizeHorCursor;
  }
  if (mirrors(tag())) {
    if (c == Qt::SizeFDiagCursor)
      c = Qt::SizeBDiagCursor;
    else if (c == Qt::SizeBDiagCursor)
      c = Qt::SizeFDiagCursor;
  }
  return c;
}

void CDibView::request_scaled(double zoom_dpr, qint64 key, int shown_tag) {
  if (scaling_ && want_zoom_ == zoom_dpr && want_key_ == key && want_tag_ == shown_tag) return;  // on its way
  if (reduction_) reduction_->store(true);  // what an earlier zoom asked for is of no use now
  scaling_ = true;
  want_zoom_ = zoom_dpr;
  want_key_ = key;
  want_tag_ = shown_tag;
  // The task holds its own count of the bitmap: stepping, a paste or closing
  // the window frees nothing it reads.
  const SharedDib bitmap = doc_->dib();
  const int w = doc_->image_width(), h = doc_->image_height();
  const Affine m = file_to_upright(w, h, shown_tag);
  const QSize device = reduced_size(zoom_dpr);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  reduction_ = cancel;
  const QPointer<CDibView> self(this);
  run_beside_window([self, bitmap, device, m, shown_tag, zoom_dpr, key, cancel] {
    if (cancel->load()) return;
    auto reduced =
        std::make_shared<ReducedPicture>(reduce_picture(*bitmap, device.width(), device.height(), cancel.get()));
    if (cancel->load()) return;  // a later request or the view's end took over
    QImage out;
    if (!reduced->empty()) {
      // Over the reduction's own memory, which the image keeps.
      out = QImage(
          reduced->pixels.data(), reduced->width, reduced->height, static_cast<qsizetype>(reduced->stride),
          QImage::Format_BGR888, [](void* held) { delete static_cast<std::shared_ptr<ReducedPicture>*>(held); },
          new std::shared_ptr<ReducedPicture>(reduced));
      if (shown_tag != 1) out = turned(out, m);
    }
    // To the application, which outlives the view: the view is looked at on
    // the window's thread only.
    post_to(QCoreApplication::instance(), [self, out, zoom_dpr, key, shown_tag, cancel] {
      if (!self || self->reduction_ != cancel) return;  // the view is gone, or asked again since
      self->reduction_ = nullptr;
      self->scaling_ = false;
      if (key != self->doc_->storage_image().cacheKey()) {  // made of a bitmap replaced since
        self->viewport()->update();
        return;
      }
      if (out.isNull()) return;  // the view keeps sampling the bitmap
      self->scaled_ = out;
      self->scaled_.setDevicePixelRatio(self->devicePixelRatioF());
      self->scaled_zoom_ = zoom_dpr;
      self->scaled_key_ = key;
      self->scaled_tag_ = shown_tag;
      self->viewport()->update();
    });
  });
}

// The bitmap's size at this zoom (in the screen's pixels), as stored.
QSize CDibView::reduced_size(double zoom_dpr) const {
  const int w = doc_->image_width(), h = doc_->image_height();
  return QSize(static_cast<int>(std::ceil(w * zoom_dpr)), static_cast<int>(std::ceil(h * zoom_dpr)));
}

void CDibView::set_upright(bool upright) {
  if (upright == upright_) return;
  upright_ = upright;
  // The turn can swap width and height. The bars are set here because set_zoom, called by the fit,
  // returns early when the zoom stays the same. The frame needs no change, being in the file's
  // pixels.
  update_scroll_bars();
  fit_by_preference();
  show_status_text();
  redraw();
}

// The scroll position; a zoomed-out picture smaller than the view is
// centred in it, which the view's mapping sees as a scroll to before its
// edge.
QPoint CDibView::scroll() const {
  QPoint s(horizontalScrollBar()->value(), verticalScrollBar()->value());
  if (!doc_->has_dib() || zoom_ >= 1) return s;
  const Point shown = shown_size();
  const int w = content_length(shown.x, zoom_), h = content_length(shown.y, zoom_);
  const QSize room = viewport()->size();
  // With 800 pixels of room and a picture 600 wide the scroll becomes -100, which puts the
  // picture's left edge at 100.
  if (w < room.width()) s.rx() -= (room.width() - w) / 2;
  if (h < room.height()) s.ry() -= (room.height() - h) / 2;
  return s;
}

// The viewport's size when no scroll bar takes room from it.
QSize CDibView::room() const { return maximumViewportSize(); }

bool CDibView::opens_fitted() { return QSettings().value("OpenFitted", true).toBool(); }

// Fits a picture that is too large in either direction and shows a smaller one at zoom 1, so a
// small picture is not blown up. Then it goes to the top left corner.
void CDibView::fit_by_preference() {
  if (!doc_->has_dib()) return;
  const QSize r = room();
  const Point shown = shown_size();
  if (opens_fitted() && (shown.x > r.width() || shown.y > r.height()))
    fit_to_window();
  else
    set_zoom(1);
  // Comes after the zoom, because set_zoom scrolls to keep the middle of the view in place.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

// Read from the document at each call, so the block size of a replaced picture is picked up
// without any further step.
ImageGrid CDibView::grid() const {
  return {doc_->image_width(), doc_->image_height(), doc_->block_width, doc_->block_height};
}

// In the file's pixels, like frame_ itself; on_view turns it into a place on the screen.
QRect CDibView::frame_rect() const {
  const ImageGrid g = grid();
  const CropRect r = crop_rect_of(frame_, g.width, g.height);
  return QRect(r.x_offset, r.y_offset, r.width, r.height);
}

// 1 means that nothing is turned, and much of the code below takes a shorter path for it.
int CDibView::tag() const { return upright_ ? shown_orientation(doc_->orientation()) : 1; }

Point CDibView::shown_size() const { return upright_size(doc_->image_width(), doc_->image_height(), tag()); }

// The file's pixel under a view point: the frame lives in the file's pixels.
Point CDibView::image_point(QPoint view) const {
  // View pixel to content pixel by the scroll, to upright pixel by the zoom, and last to the
  // file's pixel by the turn.
  const QPoint content = view + scroll();
  const Point up{image_coordinate(content.x(), zoom_), image_coordinate(content.y(), zoom_)};
  if (tag() == 1) return up;
  const Point size = shown_size();
  // Held to the last pixel before turning. In a mirrored picture 100 wide, column 120 would
  // otherwise come out at -21.
  return to_file(Point{std::min(up.x, size.x - 1), std::min(up.y, size.y - 1)}, doc_->image_width(),
                 doc_->image_height(), tag());
}

// The way back from image_point: turn, zoom, then scroll, for a rectangle of the file's pixels.
QRect CDibView::on_view(const QRect& file) const {
  if (file.isEmpty()) return QRect();
  QRect image = file;
  if (tag() != 1) {
    const CropRect up =
        to_upright({file.width(), file.height(), file.x(), file.y()}, doc_->image_width(), doc_->image_height(), tag());
    image = QRect(up.x_offset, up.y_offset, up.width, up.height);
  }
  const QPoint s = scroll();
  const int left = content_coordinate(image.left(), zoom_), top = content_coordinate(image.top(), zoom_);
  // The edge is where the next pixel starts, less one, so an enlarged last pixel is covered in
  // full.
  const int right = content_coordinate(image.right() + 1, zoom_) - 1;
  const int bottom = content_coordinate(image.bottom() + 1, zoom_) - 1;
  // In a reduced picture a narrow frame can shrink to nothing; the maximum keeps it at least one
  // pixel wide and high.
  return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom))).translated(-s);
}

void CDibView::set_zoom(double zoom, QPoint anchor) {
  zoom = std::clamp(zoom, kMinFitZoom, kMaxZoom);
  // Nothing is scrolled, redrawn or signalled when the zoom stays; callers that need the bars
  // refreshed do it themselves.
  if (zoom == zoom_) return;
  // A negative x stands for no anchor: the middle of the view is used.
  if (anchor.x() < 0) anchor = viewport()->rect().center();
  // The image point under the anchor stays under it.
  const QPoint s = scroll();
  // Must be worked out before zoom_ changes, since scroll() depends on it too.
  const double ix = (anchor.x() + s.x()) / zoom_, iy = (anchor.y() + s.y()) / zoom_;
  zoom_ = zoom;
  // The new ranges have to be in place first, or the bars would cut the values below to the old
  // ones.
  update_scroll_bars();
  // From zoom 1 to 2 with the anchor at 100 and no scroll: image point 100 now lies at 200, so the
  // bar goes to 100.
  horizontalScrollBar()->setValue(static_cast<int>(ix * zoom_) - anchor.x());
  verticalScrollBar()->setValue(static_cast<int>(iy * zoom_) - anchor.y());
  redraw();
  emit zoom_changed(zoom_text());
}

void CDibView::fit_to_window() {
  if (!doc_->has_dib()) return;
  const Point shown = shown_size();
  // Measured against the room without scroll bars, because a fitted picture needs none.
  set_zoom(fit_zoom(shown.x, shown.y, room().width(), room().height()));
}

// A zoom of 0.5 on a screen with pixel ratio 2 reads as 100%, one image pixel to one screen pixel.
QString CDibView::zoom_text() const {
  // In the screen's own pixels.
  QString text = QString(" %1%").arg(qRound(zoom_ * devicePixelRatioF() * 100));
  if (options_->show_block_grid && !grid_drawn(std::min(doc_->block_width, doc_->block_height), zoom_))
    text += QCoreApplication::translate("Quiltwin", ", grid left out");
  if (doc_->is_reduced()) text += QCoreApplication::translate("Quiltwin", ", loading the full image...");
  return text;
}

void CDibView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() == Qt::ShiftModifier) {  // sideways
    const QPoint d = event->angleDelta();
    // Some platforms already report a wheel turned with Shift as horizontal, so whichever axis
    // moved is taken.
    const int delta = d.y() != 0 ? d.y() : d.x();
    QScrollBar* bar = horizontalScrollBar();
    // One notch of an ordinary wheel is 120, which makes three single steps.
    bar->setValue(bar->value() - delta * bar->singleStep() / 40);
    event->accept();
    return;
  }
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  const int delta = event->angleDelta().y();
  // One zoom step per event, by the sign alone, with the image point under the pointer held in
  // place.
  if (delta != 0) set_zoom(next_zoom(zoom_, delta > 0 ? 1 : -1), event->position().toPoint());
  event->accept();
}

// Scrolls by how far the point lies outside the view and returns false when it is inside, which is
// what ends the autoscroll.
bool CDibView::scroll_toward(QPoint client) {
  const QRect r = viewport()->rect();
  const int dx = client.x() < r.left() ? client.x() - r.left() : client.x() > r.right() ? client.x() - r.right() : 0;
  const int dy = client.y() < r.top() ? client.y() - r.top() : client.y() > r.bottom() ? client.y() - r.bottom() : 0;
  if (dx == 0 && dy == 0) return false;
  // Faster the farther out, within limits: 10 pixels outside scroll by 14, 200 by 52, and -10 by
  // -14.
  auto step = [](int d) { return d == 0 ? 0 : std::clamp(d, -48, 48) + (d > 0 ? 4 : -4); };
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step(dx));
  verticalScrollBar()->setValue(verticalScrollBar()->value() + step(dy));
  return true;
}

void CDibView::update_scroll_bars() {
  const Point shown = upright_size(doc_->doc_size.width(), doc_->doc_size.height(), tag());
  // Without a picture the size is 1 by 1, which leaves the bars nothing to scroll.
  const QSize total =
      doc_->has_dib() ? QSize(content_length(shown.x, zoom_), content_length(shown.y, zoom_)) : QSize(1, 1);
  // A picture that fits the room the scroll bars would leave needs none.
  const QSize view = total.width() <= room().width() && total.height() <= room().height() ? room() : viewport()->size();
  for (auto [bar, size, seen] : {std::tuple{horizontalScrollBar(), total.width(), view.width()},
                                 std::tuple{verticalScrollBar(), total.height(), view.height()}}) {
    // Content 1000 wide in a view of 800 gives a range of 0 to 200, a page of 100 and a single
    // step of 10.
    bar->setRange(0, std::max(0, size - seen));
    bar->setPageStep(std::max(1, size / 10));
    bar->setSingleStep(std::max(1, size / 100));
  }
}

void CDibView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  update_scroll_bars();
}

// Repaints the whole view, which also lets paint_frame take over the newest frame.
void CDibView::scrollContentsBy(int, int) { viewport()->update(); }

void CDibView::redraw() {
  // The next paint then leaves the outline out; the full update removes the one on the screen.
  outline_ = QRect();
  viewport()->update();
  emit zoom_changed(zoom_text());  // the grid may have been switched
}

void CDibView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QPoint s = scroll();
  last_painted_ = event->region();
  if (zoom_ != 1 || doc_->is_reduced()) return paint_zoomed(p, event->rect());
  p.translate(-s);
  const QRect seen = event->rect().translated(s);  // in the upright picture's pixels
  if (!doc_->has_dib()) {
    p.fillRect(seen, kGrey);
    return;
  }
  const int w = doc_->image_width(), h = doc_->image_height();
  const Point size = shown_size();
  for (const QRect& r : QRegion(seen) - QRegion(0, 0, size.x, size.y)) p.fillRect(r, kGrey);
  // From here on in the file's pixels.
  QRect visible = seen;
  if (tag() != 1) {
    const Affine m = file_to_upright(w, h, tag());
    p.setTransform(turn_of(m) * p.transform());
    const CropRect f = to_file({seen.width(), seen.height(), seen.x(), seen.y()}, w, h, tag());
    visible = QRect(f.x_offset, f.y_offset, f.width, f.height);
  }

  const QRect shown = visible.intersected(QRect(0, 0, w, h));
  if (!shown.isEmpty()) {
    // The bitmap is stored bottom row first: draw it through a flip.
    p.save();
    p.setTransform(QTransform(1, 0, 0, -1, 0, h) * p.transform());
    const QRect stored(shown.left(), h - 1 - shown.bottom(), shown.width(), shown.height());
    p.drawImage(stored, doc_->storage_image(), stored);
    p.restore();
  }

  if (options_->show_block_grid && !shown.isEmpty()) {
    p.setPen(QPen(kGridColour, 1, Qt::SolidLine));
    const int right = std::min(visible.right() + 1, w), bottom = std::min(visible.bottom() + 1, h);
    const int bw = doc_->block_width, bh = doc_->block_height;
    for (int x = std::max(bw, (visible.left() + bw - 1) / bw * bw); x < right; x += bw) p.drawLine(x, 0, x, bottom - 1);
    for (int y = std::max(bh, (visible.top() + bh - 1) / bh * bh); y < bottom; y += bh) p.drawLine(0, y, right - 1, y);
  }

  paint_drops(p);
  for (const CropRect& r : doc_->left_out()) p.fillRect(QRect(r.x_offset, r.y_offset, r.width, r.height), kLeftOut);
  paint_frame(p, event->rect() == viewport()->rect(), [](const QRect& r) { return r; });
}

// The frame (dotted) and the drag outline (inverting), placed on the
// painter by to_painter; whole: the paint covers the whole view.
void CDibView::paint_frame(QPainter& p, bool whole, const std::function<QRect(const QRect&)>& to_painter) {
  const int w = doc_->image_width(), h = doc_->image_height();
  resolve_pending(frame_, w, h);
  if (whole || outline_.isEmpty()) drawn_frame_ = frame_;
  const CropFrame& f = drawn_frame_;
  if (f.left || f.top || f.right_margin || f.bottom_margin) {
    const QRect r = to_painter(QRect(QPoint(f.left, f.top), QPoint(last_column(f, w), last_row(f, h))));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    p.drawPolyline(corners, 5);
    p.setBackgroundMode(Qt::TransparentMode);
  }
  if (!outline_.isEmpty()) {
    // No inverted drawing in Qt: the outline inverts the pixels under it.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    const QRect r = to_painter(outline_).adjusted(0, 0, -1, -1);
    p.drawRect(r);
    // The rule of thirds, while the frame is drawn or moved.
    if (options_->frame_guides) {
      p.setPen(QPen(Qt::white, 1, Qt::DashLine));
      for (int i = 1; i <= 2; ++i) {
        const int x = r.left() + r.width() * i / 3, y = r.top() + r.height() * i / 3;
        p.drawLine(x, r.top(), x, r.bottom());
        p.drawLine(r.left(), y, r.right(), y);
      }
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void CDibView::paint_zoomed(QPainter& p, const QRect& area) {
  const QPoint s = scroll();
  if (!doc_->has_dib()) {
    p.fillRect(area, kGrey);
    return;
  }
  const int w = doc_->image_width(), h = doc_->image_height();
  const Point size = shown_size();
  const Affine m = file_to_upright(w, h, tag());
  const QTransform turn = turn_of(m);
  const QRect picture(-s.x(), -s.y(), content_length(size.x, zoom_), content_length(size.y, zoom_));
  for (const QRect& r : QRegion(area) - QRegion(picture)) p.fillRect(r, kGrey);
  const QRect shown = area.intersected(picture);
  if (!shown.isEmpty()) {
    if (zoom_ < 1) {
      // Smoothly reduced once per zoom, off the window's thread, then copied
      // as it is; until it comes, the view's pixels are sampled directly.
      const qint64 key = doc_->storage_image().cacheKey();
      // Made in the screen's own pixels, so that a high-density screen shows
      // them sharp (at one image pixel per screen pixel: the image itself).
      const double dpr = devicePixelRatioF();
      const QImage& bitmap = doc_->storage_image();
      if (scaled_zoom_ == zoom_ * dpr && scaled_key_ == key && scaled_tag_ == tag()) {
        const QRectF from(QPointF(shown.translated(s).topLeft()) * dpr, QSizeF(shown.size()) * dpr);
        p.drawImage(QRectF(shown), scaled_, from);
      } else {
        // A bitmap no larger than the view's picture (a first look from a
        // reduced decode) is drawn enlarged, smoothly; a larger one is
        // reduced beside the window.
        const QSize device = reduced_size(zoom_ * dpr);
        const bool reducible = device.width() < bitmap.width() && device.height() < bitmap.height();
        if (reducible) request_scaled(zoom_ * dpr, key, tag());
        const double k = double(w) / bitmap.width();
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, !reducible);
        p.setClipRect(shown);
        p.setTransform(QTransform(1, 0, 0, -1, 0, bitmap.height()) * QTransform::fromScale(k, k) * turn *
                       QTransform::fromScale(zoom_, zoom_) * QTransform::fromTranslate(-s.x(), -s.y()));
        p.drawImage(0, 0, bitmap);
        p.restore();
      }
    } else if (tag() != 1) {
      // Enlarged and turned: the file's pixels that the view shows, each a
      // square, through the bottom-up flip and the turn.
      const QImage& bitmap = doc_->storage_image();
      const double k = double(w) / bitmap.width();
      const QRect up(
          QPoint(image_coordinate(shown.left() + s.x(), zoom_), image_coordinate(shown.top() + s.y(), zoom_)),
          QPoint(std::min(size.x - 1, image_coordinate(shown.right() + s.x(), zoom_)),
                 std::min(size.y - 1, image_coordinate(shown.bottom() + s.y(), zoom_))));
      const CropRect f = to_file({up.width(), up.height(), up.x(), up.y()}, w, h, tag());
      const int bx0 = static_cast<int>(f.x_offset / k), by0 = static_cast<int>(f.y_offset / k);
      const int bx1 = std::min(bitmap.width() - 1, static_cast<int>((f.x_offset + f.width - 1) / k));
      const int by1 = std::min(bitmap.height() - 1, static_cast<int>((f.y_offset + f.height - 1) / k));
      const QRect stored(bx0, bitmap.height() - 1 - by1, bx1 - bx0 + 1, by1 - by0 + 1);
      p.save();
      p.setClipRect(shown);
      p.setTransform(QTransform(1, 0, 0, -1, 0, bitmap.height()) * QTransform::fromScale(k, k) * turn *
                     QTransform::fromScale(zoom_, zoom_) * QTransform::fromTranslate(-s.x(), -s.y()));
      p.drawImage(stored, bitmap, stored);
      p.restore();
    } else {
      // Enlarged: each image pixel a square, through the bottom-up flip.
      // The bitmap may be a reduced one (k image pixels to its pixel).
      const QImage& bitmap = doc_->storage_image();
      const double k = double(w) / bitmap.width();
      const int bh_px = bitmap.height(), bw_px = bitmap.width();
      const int x0 = image_coordinate(shown.left() + s.x(), zoom_), x1 = image_coordinate(shown.right() + s.x(), zoom_);
      const int y0 = image_coordinate(shown.top() + s.y(), zoom_), y1 = image_coordinate(shown.bottom() + s.y(), zoom_);
      const int bx0 = static_cast<int>(x0 / k), bx1 = std::min(bw_px - 1, static_cast<int>(std::min(x1, w - 1) / k));
      const int by0 = static_cast<int>(y0 / k), by1 = std::min(bh_px - 1, static_cast<int>(std::min(y1, h - 1) / k));
      const QRect stored(bx0, bh_px - 1 - by1, bx1 - bx0 + 1, by1 - by0 + 1);
      p.save();
      p.setClipRect(shown);
      p.setTransform(QTransform(1, 0, 0, -1, 0, bh_px) * QTransform::fromScale(zoom_ * k, zoom_ * k) *
                     QTransform::fromTranslate(-s.x(), -s.y()));
      p.drawImage(stored, bitmap, stored);
      p.restore();
    }
  }

  const int bw = doc_->block_width, bh = doc_->block_height;
  if (options_->show_block_grid && !shown.isEmpty() && grid_drawn(std::min(bw, bh), zoom_)) {
    p.setPen(QPen(kGridColour, 1, Qt::SolidLine));
    // The file's grid lines where the turn puts them.
    const bool swap = swaps_axes(tag());
    auto column = [&](int u) {
      const int vx = content_coordinate(u, zoom_) - s.x();
      if (vx >= shown.left() && vx <= shown.right()) p.drawLine(vx, shown.top(), vx, shown.bottom());
    };
    auto row = [&](int v) {
      const int vy = content_coordinate(v, zoom_) - s.y();
      if (vy >= shown.top() && vy <= shown.bottom()) p.drawLine(shown.left(), vy, shown.right(), vy);
    };
    for (int x = bw; x < w; x += bw) {
      if (swap)
        row(m.d * x + m.f);
      else
        column(m.a * x + m.c);
    }
    for (int y = bh; y < h; y += bh) {
      if (swap)
        column(m.b * y + m.c);
      else
        row(m.e * y + m.f);
    }
  }

  {
    // The logo and legend through the view's turn and zoom, in file pixels.
    p.save();
    const Affine m = file_to_upright(doc_->image_width(), doc_->image_height(), tag());
    p.setTransform(turn_of(m) * QTransform::fromScale(zoom_, zoom_) * QTransform::fromTranslate(-s.x(), -s.y()));
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
    paint_drops(p);
    p.restore();
  }
  for (const CropRect& r : doc_->left_out())
    p.fillRect(on_view(QRect(r.x_offset, r.y_offset, r.width, r.height)), kLeftOut);
  paint_frame(p, area == viewport()->rect(), [this](const QRect& r) { return on_view(r); });
}

// The painter in the file's pixels; asks for the preview anew when the
// frame or its drops are not those it shows.
void CDibView::paint_drops(QPainter& p) {
  if (!doc_->has_dib()) return;
  const PreviewKey key{crop_rect(), doc_->drop_logo, doc_->drop_legend, tag(), doc_->storage_image().cacheKey()};
  if (key != preview_asked_) {
    preview_asked_ = key;
    preview_timer_->start();
  }
  if (preview_.key != key) return;  // of another frame: it would show a place not taken
  for (const DropPicture* d : {&preview_.logo, &preview_.legend})
    if (!d->image.isNull()) p.drawImage(d->at, d->image);
}

namespace {

// A drop image as it goes in: its blocks that a turn keeps, turned, the
// part pasted; at: where, in the photo's file pixels.
QImage drop_picture(const DropShown& d) {
  if (!d.asked || d.at.width <= 0) return {};
  const DecodeResult decoded = decode_jpeg_file(d.path);
  if (!decoded.dib) return {};
  const std::uint8_t* header = decoded.dib->data();
  QImage image =
      QImage(dib_pixels(header), dib_width(header), dib_height(header), static_cast<qsizetype>(dib_stride(header)),
             dib_bit_count(header) == 24 ? QImage::Format_BGR888 : QImage::Format_Grayscale8)
          .mirrored(false, true);  // stored bottom row first; a copy
  if (d.turn != Rotation::None) {
    const RotationPlan plan = plan_rotation_of(read_jpeg_info(d.path), d.turn, true);
    image = image.copy(0, 0, static_cast<int>(plan.used_width), static_cast<int>(plan.used_height));
    QTransform t;
    if (d.turn == Rotation::Rotate90 || d.turn == Rotation::Transpose || d.turn == Rotation::Transverse) t.rotate(90);
    if (d.turn == Rotation::Rotate180) t.rotate(180);
    if (d.turn == Rotation::Rotate270) t.rotate(270);
    image = image.transformed(t);
    if (d.turn == Rotation::FlipHorizontal || d.turn == Rotation::Transpose) image = image.mirrored(true, false);
    if (d.turn == Rotation::FlipVertical || d.turn == Rotation::Transverse) image = image.mirrored(false, true);
  }
  return image.copy(0, 0, d.at.width, d.at.height);
}

}  // namespace

void CDibView::request_drops_preview() {
  if (preview_cancel_) *preview_cancel_ = true;
  preview_cancel_.reset();
  const PreviewKey key = preview_asked_;
  if (!doc_->has_dib() || doc_->native_path().empty() || (!doc_->drop_logo && !doc_->drop_legend)) {
    preview_ = {key, {}, {}};
    return;
  }
  Frame f = doc_->frame(crop_rect());
  f.upright = tag() != 1 ? rotation_for_orientation(doc_->orientation()) : Rotation::None;
  const RenderOptions written = render_options(*options_);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  preview_cancel_ = cancel;
  const QPointer<CDibView> self(this);
  run_beside_window([self, f, written, key, cancel] {
    if (cancel->load()) return;
    const FrameDrops drops = frame_drops(f, written);
    const JpegInfo base = read_jpeg_info(f.source_path);
    const CropRect cut = align_to_blocks(f.crop, base.block_width, base.block_height);
    auto place = [&cut](const DropShown& d) {
      return QRect(cut.x_offset + d.at.x_offset, cut.y_offset + d.at.y_offset, d.at.width, d.at.height);
    };
    const DropsPreview made{
        key, {drop_picture(drops.logo), place(drops.logo)}, {drop_picture(drops.legend), place(drops.legend)}};
    QString why;
    if (drops.logo.asked && drops.logo.at.width <= 0)
      why = QCoreApplication::translate("Quiltwin", "The logo will not go into this frame: %1")
                .arg(reason_text(drops.logo.refusal));
    else if (drops.legend.asked && drops.legend.at.width <= 0)
      why = QCoreApplication::translate("Quiltwin", "The legend will not go into this frame: %1")
                .arg(reason_text(drops.legend.refusal));
    post_to(QCoreApplication::instance(), [self, made, why, cancel] {
      if (!self || cancel->load()) return;
      self->preview_cancel_.reset();
      self->preview_ = made;
      self->viewport()->update();
      if (!why.isEmpty()) emit self->notice(why);
    });
  });
}

void CDibView::show_outline(bool erase_old) {
  // With the guides, their lines inside change too.
  auto changed = [this](const QRect& r) {
    QRegion region = border(r);
    if (options_->frame_guides)
      for (int i = 1; i <= 2; ++i) {
        const int x = r.left() + r.width() * i / 3, y = r.top() + r.height() * i / 3;
        region += QRect(x - 2, r.top(), 5, r.height());
        region += QRect(r.left(), y - 2, r.width(), 5);
      }
    return region;
  };
  QRegion dirty = changed(on_view(frame_rect()));
  if (erase_old) dirty += changed(on_view(outline_));
  outline_ = frame_rect();
  viewport()->update(dirty);
}

// Forgets the outline without repainting; the callers see to that.
void CDibView::hide_outline() { outline_ = QRect(); }

CropRect CDibView::crop_rect() const {
  const ImageGrid g = grid();
  // Settled on a copy, which lets a const call give the final rectangle while the view's own frame
  // stays as it is.
  CropFrame f = frame_;
  resolve_pending(f, g.width, g.height);
  return crop_rect_of(f, g.width, g.height);
}

QString CDibView::status_text() const {
  const ImageGrid g = grid();
  // In the picture as shown, with the aspect kept.
  QString text = " " + QString::fromStdString(format_cropspec(
                           to_upright(crop_rect_of(frame_, g.width, g.height), g.width, g.height, tag())));
  if (!options_->frame_aspect.free()) text += "  " + QString::fromStdString(format_aspect(options_->frame_aspect));
  return text;
}

void CDibView::apply_aspect() {
  if (!doc_->has_dib() || options_->frame_aspect.free()) return show_status_text();
  begin_change();
  resolve_pending(frame_, doc_->image_width(), doc_->image_height());
  keep_aspect(frame_, options_->frame_aspect, grid(), tag(), true);
  end_change();
  show_status_text();
  doc_->update_all_views();
}

void CDibView::show_status_text() { emit status_text_changed(status_text()); }

void CDibView::on_activate() {
  if (!doc_->has_dib()) return;
  resolve_pending(frame_, doc_->image_width(), doc_->image_height());
  show_status_text();
}

void CDibView::mousePressEvent(QMouseEvent* event) {
  QAbstractScrollArea::mousePressEvent(event);
  // A press in a window that is not the active one makes it so: Add Frame
  // and the menus act on the photo the user works on.
  QMdiSubWindow* sub = nullptr;
  for (QWidget* w = parentWidget(); w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(w);
  if (sub)
    if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub) area->setActiveSubWindow(sub);
  if (event->button() == Qt::RightButton) {
    context_menu(event->position().toPoint());
    return;
  }
  if (event->button() == Qt::MiddleButton) {  // the picture follows the pointer
    pan_from_ = event->position().toPoint();
    pan_scroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->setCursor(Qt::ClosedHandCursor);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A press starts a drawn frame or a grip drag; a move started at Move Frame.
  if (mode_ != MouseMode::Moving && mode_ != MouseMode::MoveArmed) begin_change();
  if (mode_ == MouseMode::Idle) {
    anchor_ = event->position().toPoint();
    anchor_image_ = image_point(anchor_);
    mode_ = MouseMode::Pressed;
  }
}

const std::vector<StepKey>& step_keys() {
  static const std::vector<StepKey> keys = {{Qt::Key_Space, Step::Next},      {Qt::Key_PageDown, Step::Next},
                                            {Qt::Key_Right, Step::Next},      {Qt::Key_Backspace, Step::Previous},
                                            {Qt::Key_PageUp, Step::Previous}, {Qt::Key_Left, Step::Previous},
                                            {Qt::Key_Home, Step::First},      {Qt::Key_End, Step::Last}};
  return keys;
}

void CDibView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Left and Right move an armed frame; else they step, as the others do.
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && (mode_ == MouseMode::MoveArmed || mode_ == MouseMode::Moving)) {
    nudge_frame(key == Qt::Key_Left ? -1 : 1);
    return;
  }
  for (const StepKey& s : step_keys())
    if (s.key == key) {
      emit step_requested(s.step);
      return;
    }
  QAbstractScrollArea::keyPressEvent(event);
}

// One block to the side, as Move Frame would put it.
void CDibView::nudge_frame(int direction) {
  const ImageGrid g = grid();
  const CropRect r = crop_rect_of(frame_, g.width, g.height);
  begin_change();
  // The frame is placed by its centre: at offset 32, 64 wide, with blocks of 16, a step to the
  // right aims at 80 instead of 64.
  center_frame_at(frame_, {r.x_offset + r.width / 2 + direction * g.block_width, r.y_offset + r.height / 2}, g);
  end_change();
  show_frame(frame_);
}

// Turns what changed since before_change_ into one undo step; a click that left the frame alone
// adds none. A new change makes the undone ones unreachable, so they are dropped.
void CDibView::end_change() {
  if (frame_ == before_change_) return;
  undo_.push_back(before_change_);
  redo_.clear();
  emit undo_changed();
}

// Shared by undo, redo and the arrow keys, which change the stacks before they call it; the signal
// at the end then reports the final state.
void CDibView::show_frame(const CropFrame& f) {
  frame_ = f;
  drawn_frame_ = f;
  hide_outline();
  show_status_text();
  doc_->update_all_views();
  emit undo_changed();
}

void CDibView::undo() {
  if (undo_.empty()) return;
  // With A on the undo stack and B shown, B goes to redo and A is shown.
  redo_.push_back(frame_);
  const CropFrame f = undo_.back();
  undo_.pop_back();
  show_frame(f);
}

void CDibView::redo() {
  if (redo_.empty()) return;
  // Pushed directly and not through end_change, which would clear the frames still to be redone.
  undo_.push_back(frame_);
  const CropFrame f = redo_.back();
  redo_.pop_back();
  show_frame(f);
}

void CDibView::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseReleaseEvent(event);
  if (event->button() == Qt::MiddleButton) {
    // A negative x says that no pan is running; mouseMoveEvent tests for it.
    pan_from_ = QPoint(-1, -1);
    viewport()->unsetCursor();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Drawing and moving showed just an outline until now, so the dotted frame has to be repainted
  // at its new place. A grip drag has repainted all along.
  if (mode_ == MouseMode::Drawing || mode_ == MouseMode::Moving) {
    hide_outline();
    doc_->update_all_views();
  }
  mode_ = MouseMode::Idle;
  autoscroll_->stop();
  // The whole drag, from the press or from Move Frame to this release, becomes a single undo step.
  end_change();
}

void CDibView::mouseMoveEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseMoveEvent(event);
  if (!doc_->has_dib()) return;
  const QPoint client = event->position().toPoint();
  if ((event->buttons() & Qt::MiddleButton) && pan_from_.x() >= 0) {
    // Reckoned from where the pan began, not from the last move: 10 pixels to the right give a
    // scroll 10 smaller than at the start.
    const QPoint to = pan_scroll_ - (client - pan_from_);
    horizontalScrollBar()->setValue(to.x());
    verticalScrollBar()->setValue(to.y());
    return;
  }
  const bool down = event->buttons() & Qt::LeftButton;
  // The autoscroll timer reads this when no further moves arrive.
  last_client_ = client;
  // Dragged past the edge: the view scrolls toward the pointer, and keeps
  // doing so while it stays there.
  if (down && mode_ != MouseMode::Idle && !viewport()->rect().contains(client) && !autoscroll_->isActive())
    autoscroll_->start();
  pointer_moved(client, down);
}

// A frame from the press to the pointer. On a turned picture the file's
// top-left corner may be any of the shown ones: the frame spans the two
// points whichever way the drag went.
void CDibView::draw_new_frame(Point p, const ImageGrid& g, bool snap) {
  if (tag() == 1) return start_new_frame(frame_, anchor_image_, p, g, snap);
  // Pressed at column 50 and dragged to 20, the frame runs from 20 to 50.
  const Point from{std::min(anchor_image_.x, p.x), std::min(anchor_image_.y, p.y)};
  const Point to{std::max(anchor_image_.x, p.x), std::max(anchor_image_.y, p.y)};
  start_new_frame(frame_, from, to, g, snap);
}

void CDibView::pointer_moved(QPoint client, bool down) {
  // Moves outside the view arrive while the button is held: clamped to the
  // image's first pixels.
  const Point p = image_point(client);
  const ImageGrid g = grid();
  const bool snap = options_->endpoint_snap != 0;
  const FrameGrip held = grip_of(mode_);

  if (mode_ == MouseMode::MoveArmed) {
    center_frame_at(frame_, p, g);
    show_outline(false);
    mode_ = MouseMode::Moving;
  } else if (mode_ == MouseMode::Moving) {
    center_frame_at(frame_, p, g);
    show_outline(true);
    show_status_text();
  } else if (mode_ == MouseMode::Pressed && down) {
    if (client == anchor_) return;
    draw_new_frame(p, g, snap);
    keep_aspect(frame_, options_->frame_aspect, g, tag(), false);
    show_outline(false);
    mode_ = MouseMode::Drawing;
  } else if (mode_ == MouseMode::Drawing && down) {
    if (tag() == 1)
      extend_new_frame(frame_, p, g, snap);
    else
      draw_new_frame(p, g, snap);
    keep_aspect(frame_, options_->frame_aspect, g, tag(), false);
    show_outline(true);
    show_status_text();
  } else if (held != FrameGrip::None && down) {
    viewport()->setCursor(shown_cursor(held));
    if (drag_grip(frame_, held, p, g, snap)) {
      keep_aspect(frame_, options_->frame_aspect, g, tag(), false);
      show_status_text();
      doc_->update_all_views();
    }
  } else if (mode_ == MouseMode::Idle && down) {
    // nothing
  } else {
    const FrameGrip hover = hit_test_grip(frame_, p, g.width, g.height, grip_tolerance(zoom_));
    if (hover != FrameGrip::None) {
      viewport()->setCursor(shown_cursor(hover));
      mode_ = grip_mode(hover);
    } else {
      // Also right after a grip drag, which left the mode idle but the
      // resize pointer showing.
      viewport()->setCursor(Qt::ArrowCursor);
      mode_ = MouseMode::Idle;
    }
  }
}

void CDibView::context_menu(QPoint at) {
  QMenu menu(this);
  menu.setObjectName("POPUP1");
  QAction* move = menu.addAction(QCoreApplication::translate("Quiltwin", "&Move Frame"));
  move->setStatusTip(QCoreApplication::translate("Quiltwin", "Move Frame with Mouse"));
  connect(move, &QAction::triggered, this, &CDibView::move_frame);
  QAction* define = menu.addAction(QCoreApplication::translate("Quiltwin", "&Define Frame"));
  define->setStatusTip(QCoreApplication::translate("Quiltwin", "Define Frame Coordinates"));
  connect(define, &QAction::triggered, this, &CDibView::define_frame);
  menu.addSeparator();
  QAction* save = menu.addAction(QCoreApplication::translate("Quiltwin", "&Save Frame As..."));
  save->setStatusTip(QCoreApplication::translate("Quiltwin", "Save active frame as new document"));
  connect(save, &QAction::triggered, this, &CDibView::save_frame_requested);
  menu.addSeparator();
  QMenu* aspect = menu.addMenu(QCoreApplication::translate("Quiltwin", "Frame &Aspect"));
  aspect->setObjectName("aspect_menu");
  fill_aspect_menu(
      aspect, *options_,
      [this] {
        const Point size = shown_size();
        return doc_->has_dib() ? Aspect{size.x, size.y} : Aspect{};
      },
      [this] { apply_aspect(); });
  // A popup is a window of its own, whose prompts stop there: hand them to
  // the main window's status bar.
  connect(&menu, &QMenu::hovered, this, [this](QAction* a) {
    QStatusTipEvent tip(a->statusTip());
    QApplication::sendEvent(window(), &tip);
  });
  connect(&menu, &QMenu::aboutToHide, this, [this] {
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(window(), &tip);
  });
  menu.exec(viewport()->mapToGlobal(at));
}

void CDibView::define_frame() {
  CDefineFrameDlg dialog(options_->defined_frame, window());
  if (dialog.exec() != QDialog::Accepted || !doc_->has_dib()) return;
  begin_change();
  apply_defined_frame(frame_, options_->defined_frame, grid());
  keep_aspect(frame_, options_->frame_aspect, grid(), tag(), false);
  end_change();
  show_status_text();
  doc_->update_all_views();
}

void CDibView::copy_image() {
  if (!doc_->has_dib()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto* mime = new QMimeData;
  const std::vector<std::uint8_t> bmp = bmp_file_from_dib(*doc_->dib());
  mime->setData("image/bmp", QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<int>(bmp.size())));
  // Other programs take an ordinary image; its rows run top-down, and it
  // stands as the window shows it.
  QImage shown = doc_->storage_image().mirrored(false, true);
  if (tag() != 1) {
    const Affine m = file_to_upright(doc_->image_width(), doc_->image_height(), tag());
    shown = turned(shown, m);
  }
  mime->setImageData(shown);
  QApplication::clipboard()->setMimeData(mime);
  QApplication::restoreOverrideCursor();
}

// Prefers the BMP form, which is what copy_image offers for the exact bitmap. The ordinary image
// is looked at when no BMP is offered, not when one was refused.
DibHandle CDibView::pasted_image() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime) return nullptr;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DibHandle pasted;
  if (mime->hasFormat("image/bmp")) {
    const QByteArray bytes = mime->data("image/bmp");
    pasted = dib_from_pasted_bmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()));
  } else if (mime->hasImage()) {
    // Brings any source format to three bytes per pixel in the blue, green, red order that
    // dib_from_bgr_rows reads. QImage pads its rows, so the row length is passed along.
    const QImage image = qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_BGR888);
    if (!image.isNull())
      pasted = dib_from_bgr_rows(image.constBits(), static_cast<std::size_t>(image.bytesPerLine()),
                                 static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()));
  }
  QApplication::restoreOverrideCursor();
  return pasted;  // null: not a bitmap that holds what it declares
}

void CDibView::keep_frame_where_shown(int old_w, int old_h, int old_tag) {
  // Where the frame was last set, unless it was set anew since the last
  // step: a frame cut on a small photo grows back on a larger one.
  if (!kept_ || !(frame_ == kept_->placed)) {
    CropFrame f = frame_;
    resolve_pending(f, old_w, old_h);
    if (f == CropFrame{}) {  // the whole photo stays the whole photo
      frame_ = f;
      kept_.reset();
      return;
    }
    kept_ = KeptFrame{to_upright(crop_rect_of(f, old_w, old_h), old_w, old_h, old_tag), {}};
  }
  frame_ = kept_frame(kept_->wanted, grid(), tag());
  kept_->placed = frame_;
}

void CDibView::keep_frame(int old_width, int old_height) {
  // The document must already hold the new size; the old one is passed in because it can no longer
  // be asked for.
  keep_frame_on_resize(frame_, old_width, old_height, doc_->image_width(), doc_->image_height());
  drawn_frame_ = frame_;
}

// Fills the page's width and keeps the proportions, allowing for unequal resolutions. A 4000 by
// 3000 picture on 2000 dots becomes 1500 high, or 3000 when dpi_y is twice dpi_x. The height is
// not held to the page, and the image width must not be 0.
QRect print_rect(int image_width, int image_height, int page_width, int dpi_x, int dpi_y) {
  const double bottom = double(image_height) * page_width * dpi_y / (double(image_width) * dpi_x);
  return QRect(0, 0, page_width, static_cast<int>(bottom));
}

QRect CDibView::print_to(QPrinter* printer) {
  QPainter p(printer);
  // The width the printer can really print on, in its own dots.
  const int page_width = printer->pageLayout().paintRectPixels(printer->resolution()).width();
  if (!doc_->has_dib()) {
    p.fillRect(viewport()->rect(), kGrey);
    return QRect();
  }
  const Point size = shown_size();
  const QRect target = print_rect(size.x, size.y, page_width, printer->logicalDpiX(), printer->logicalDpiY());
  if (tag() != 1) {  // printed as shown
    const Affine m = file_to_upright(doc_->image_width(), doc_->image_height(), tag());
    // turned() expects the top row first, so the stored rows are flipped before the turn and the
    // painter needs no transform.
    p.drawImage(QRect(0, 0, target.width(), target.height()), turned(doc_->storage_image().mirrored(false, true), m));
    return target;
  }
  // Stored bottom row first: flip while scaling to the page width.
  p.setTransform(QTransform(1, 0, 0, -1, 0, target.height()));
  // The painter is flipped about the target's height, so the first stored row ends up at the
  // bottom of the print.
  p.drawImage(QRect(0, 0, target.width(), target.height()), doc_->storage_image());
  return target;
}

}  // namespace quiltwin
