// SPDX-License-Identifier: GPL-3.0-or-later
// The view of one image: at a zoom (1:1 by default) with scroll bars, the
// block grid, the dotted frame, and the mouse gestures that place the frame,
// all in image pixels whatever the zoom.
#pragma once

#include <functional>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QPrinter>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/app_options.h"
#include "core/app/folder.h"
#include "core/document/dib.h"
#include "core/view/crop_frame.h"
#include "core/view/zoom.h"

namespace quiltwin {

class CDibDoc;

// Where a printed image goes: the page's width, the height that keeps the
// aspect ratio on the printer's dots.
QRect print_rect(int image_width, int image_height, int page_width, int dpi_x, int dpi_y);

enum class MouseMode {
  Idle = 0,
  Pressed = 1,
  Drawing = 2,
  GripLeft = 4,
  GripTop = 5,
  GripRight = 6,
  GripBottom = 7,
  GripTopLeft = 8,
  GripTopRight = 9,
  GripBottomRight = 10,
  GripBottomLeft = 11,
  MoveArmed = 100,
  Moving = 101,
};

// The keys a photo's window steps through its folder with (Left and Right
// move the frame instead once Move Frame has armed it).
struct StepKey {
  int key;  // Qt::Key
  Step step;
};
const std::vector<StepKey>& step_keys();

class CDibView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // options: the shared ones (grid, snap, the defined frame), which outlive
  // the view.
  CDibView(CDibDoc* doc, AppOptions* options, QWidget* parent = nullptr);
  ~CDibView() override;

  CDibDoc* document() const { return doc_; }
  const CropFrame& frame() const { return frame_; }
  void set_frame(const CropFrame& f) { frame_ = f; }
  MouseMode mouse_mode() const { return mode_; }

  // Marks the whole view for repainting.
  void redraw();
  // The view became the active one: the status text shows its frame.
  void on_activate();
  // The frame as the rectangle a save cuts, in the image's pixels.
  [[nodiscard]] CropRect crop_rect() const;
  // " WxH+X+Y" of the frame.
  QString status_text() const;
  void show_status_text();
  // Move Frame: the frame follows the pointer until a left release.
  void arm_move() {
    begin_change();
    mode_ = MouseMode::MoveArmed;
  }
  // Frame changes (a drawn frame, a grip drag, a move, Define Frame), one
  // step at a time.
  [[nodiscard]] bool can_undo() const { return !undo_.empty(); }
  [[nodiscard]] bool can_redo() const { return !redo_.empty(); }
  void undo();
  void redo();

  // The view's commands.
  void move_frame() { arm_move(); }
  void define_frame();
  void copy_image();
  // The bitmap on the clipboard, checked; null when there is none.
  [[nodiscard]] static DibHandle pasted_image();
  // The document's image changed size: the frame stays where it was.
  void keep_frame(int old_width, int old_height);
  // Another photo is shown (a step): the frame stays where the picture
  // showed it (old_tag: how the photo before was shown), moved inside the
  // new one and cut to it where it must be, on its block grid.
  void keep_frame_where_shown(int old_width, int old_height, int old_tag);
  // Draws the image onto a printer's page; the rectangle it filled.
  QRect print_to(QPrinter* printer);

  // The part of the view that the last paint covered, in view coordinates.
  const QRegion& last_painted() const { return last_painted_; }

  double zoom() const { return zoom_; }
  // Zooms keeping the image point under anchor (view coordinates; the
  // view's centre when none) where it is.
  void set_zoom(double zoom, QPoint anchor = QPoint(-1, -1));
  void zoom_in() { set_zoom(next_zoom(zoom_, 1)); }
  void zoom_out() { set_zoom(next_zoom(zoom_, -1)); }
  void fit_to_window();
  // Fitted when the Preference says so and the photo is larger than the
  // view, else at 1:1; scrolled to its top-left corner.
  void fit_by_preference();
  static bool opens_fitted();
  // The viewport's size with no scroll bar shown.
  QSize room() const;
  // A smooth reduction of the picture is being made (for tests and closing).
  [[nodiscard]] bool scaling() const { return scaling_; }
  // Where the picture's top-left corner is in the viewport.
  QPoint picture_origin() const { return -scroll(); }
  // The photo shown as its orientation tag asks (the file as it is; the
  // frame in the file's pixels), or as stored.
  void set_upright(bool upright);
  [[nodiscard]] bool upright() const { return upright_; }
  // The options' frame aspect just chosen: the frame takes it, its top-left
  // corner and area kept as near as they can be.
  void apply_aspect();
  // The logo drawn on the frame where Save Frame As puts it, in the photo's
  // file pixels (for tests): empty when none is shown, or what is shown is
  // of the frame as it was at the last paint.
  QRect logo_shown() const { return preview_.key == preview_asked_ ? preview_.logo.at : QRect(); }
  // The orientation shown (1 when as stored), and the picture's size then.
  int tag() const;
  Point shown_size() const;
  // One image pixel per pixel of the screen (on a high-density screen, a
  // logical zoom below 1).
  void actual_size() { set_zoom(1 / devicePixelRatioF()); }
  // The zoom's text for the status bar: "25%", and that the grid is left
  // out when its lines would be too close.
  QString zoom_text() const;

 signals:
  // The frame's " WxH+X+Y" changed, or the view became the active one.
  void status_text_changed(const QString& text);
  // The context menu's Save Frame As.
  void save_frame_requested();
  // What Undo and Redo can do changed.
  void undo_changed();
  // Space, Backspace, Home, End: another photo of the folder, in this window.
  void step_requested(quiltwin::Step step);
  void zoom_changed(const QString& text);
  // Something the status bar should say for a while ("The logo will not fit").
  void notice(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPoint scroll() const;
  // The image pixel under a view point, and a rectangle of image pixels on
  // the view.
  Point image_point(QPoint view) const;
  QRect on_view(const QRect& image) const;
  // One mouse move (also the ones auto-scrolling repeats).
  void pointer_moved(QPoint client, bool down);
  // Scrolls toward a pointer dragged past the edge; false when inside.
  [[nodiscard]] bool scroll_toward(QPoint client);
  void paint_zoomed(QPainter& p, const QRect& area);
  void paint_frame(QPainter& p, bool whole, const std::function<QRect(const QRect&)>& to_painter);
  ImageGrid grid() const;
  QRect frame_rect() const;  // image coordinates, right and bottom exclusive
  // Shows the drag outline at the frame, repainting only its strips and
  // those of the outline it replaces.
  void show_outline(bool erase_old);
  void hide_outline();
  void update_scroll_bars();
  void context_menu(QPoint at);
  void begin_change() { before_change_ = frame_; }
  // Records the change since begin_change, if the frame changed.
  void end_change();
  void show_frame(const CropFrame& f);
  void nudge_frame(int direction);
  void draw_new_frame(Point p, const ImageGrid& g, bool snap);
  Qt::CursorShape shown_cursor(FrameGrip g) const;
  // The picture smoothly reduced for this zoom, made off the window's
  // thread; a later request or the view's end cancels it, and a result for
  // a bitmap replaced meanwhile is dropped.
  void request_scaled(double zoom_dpr, qint64 key, int shown_tag);
  QSize reduced_size(double zoom_dpr) const;

  CDibDoc* doc_;
  AppOptions* options_;
  CropFrame frame_;
  CropFrame before_change_;
  std::vector<CropFrame> undo_, redo_;
  MouseMode mode_ = MouseMode::Idle;
  QPoint anchor_;
  Point anchor_image_{0, 0};  // the press, in image pixels
  double zoom_ = 1;
  QImage scaled_;  // the picture at a zoom below 1:1, made once per zoom
  double scaled_zoom_ = 0;
  qint64 scaled_key_ = 0;
  // The frame's logo and legend as they will be saved, made beside the
  // window whenever the frame or its drops change.
  struct DropPicture {
    QImage image;  // its pasted part, lying as the file does
    QRect at;      // in the photo's file pixels
  };
  // What a preview is made for: the frame, its drops, the turn shown and
  // the picture.
  struct PreviewKey {
    CropRect frame;
    int logo = 0, legend = 0, tag = 0;
    qint64 picture = 0;
    bool operator==(const PreviewKey& o) const {
      return frame == o.frame && logo == o.logo && legend == o.legend && tag == o.tag && picture == o.picture;
    }
    bool operator!=(const PreviewKey& o) const { return !(*this == o); }
  };
  struct DropsPreview {
    PreviewKey key;
    DropPicture logo, legend;
  };
  void request_drops_preview();
  void paint_drops(QPainter& p);
  DropsPreview preview_;
  PreviewKey preview_asked_;
  QTimer* preview_timer_ = nullptr;
  std::shared_ptr<std::atomic<bool>> preview_cancel_;
  int scaled_tag_ = 1;
  bool scaling_ = false;  // a reduction is on its way, for these:
  double want_zoom_ = 0;
  qint64 want_key_ = 0;
  int want_tag_ = 1;
  std::shared_ptr<std::atomic<bool>> reduction_;  // the one on its way: its cancel flag
  bool upright_ = true;
  QTimer* autoscroll_ = nullptr;
  QPoint last_client_;
  QPoint pan_from_{-1, -1};  // a middle-button drag's start, and the scroll then
  QPoint pan_scroll_;
  // The outline of a drag in progress, in image coordinates, or empty.
  QRect outline_;
  // The frame as the last whole repaint drew it; it stays visible under a
  // drag's outline until the next one.
  CropFrame drawn_frame_;
  QRegion last_painted_;
  // The frame kept while stepping: where it was set, in the upright
  // picture, and where it was placed on the photo shown since.
  struct KeptFrame {
    CropRect wanted;
    CropFrame placed;
  };
  std::optional<KeptFrame> kept_;
};

}  // namespace quiltwin
