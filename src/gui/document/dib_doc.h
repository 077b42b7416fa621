// SPDX-License-Identifier: GPL-3.0-or-later
// The document of one image window: its file, the decoded bitmap for the
// views, the block size, the frame to save and its own drop options. A
// model only: it asks nothing and shows nothing; its views follow its
// signals.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "core/app/app_options.h"
#include "core/app/folder.h"
#include "core/document/decode.h"
#include "core/document/dib.h"
#include "core/document/frame.h"
#include "gui/document/job_queue.h"
#include "gui/document/read_ahead.h"

namespace quiltwin {

class CDibDoc : public QObject {
  Q_OBJECT

 public:
  // The new document's drops follow the options' presets.
  explicit CDibDoc(const AppOptions& options, QObject* parent = nullptr);
  ~CDibDoc() override;

  // An empty document: no file, no bitmap.
  void on_new_document();
  // Takes the decoded file (native: its path as the system's bytes, which
  // need not be text). False, with nothing taken, when the decode gave no
  // bitmap or one the views cannot show.
  [[nodiscard]] bool load(const std::string& native, DecodeResult decoded);
  // The same for another photo shown in the document's windows, whose
  // frames stay where they fit.
  [[nodiscard]] bool load_other(const std::string& native, DecodeResult decoded);
  // The document now stands for the file at path (after a Save As).
  void rename(const QString& path);
  // A pasted bitmap replaces the image; the views keep their frames.
  void replace_image(DibHandle block);

  // The frame (a view's) with the document's drops, as a save or the
  // project takes it.
  [[nodiscard]] Frame frame(const CropRect& crop) const;

  void set_drop_logo(int on) { drop_logo = on; }
  void set_drop_legend(int legend) { drop_legend = legend; }

  [[nodiscard]] bool has_dib() const { return dib_ != nullptr; }
  // The bitmap, counted: a thread that reads it holds a copy.
  const SharedDib& dib() const { return dib_; }
  // The bitmap's rows as an image in storage order (bottom row first),
  // over the bitmap's memory (nothing is copied). Each copy of it holds a
  // count of the bitmap, so it may go to another thread.
  const QImage& storage_image() const { return image_; }
  int image_width() const;
  int image_height() const;

  const QString& path_name() const { return path_name_; }
  const std::string& native_path() const { return native_path_; }
  // Shown from a reduced decode while the full bitmap is decoded in the
  // background; the image's size is its own throughout.
  [[nodiscard]] bool is_reduced() const { return reduced_; }
  // Queues the decode of the full bitmap; it replaces the reduced one when
  // done (full_ready), unless another picture is shown by then. A job that
  // shows another picture, or closing the document, stops it.
  void decode_full_in_background();
  // Why the full bitmap could not be had; empty while it may still come.
  const QString& full_error() const { return full_error_; }
  // The document's jobs, one at a time and in order.
  JobQueue& jobs() { return jobs_; }
  // Its folder's photos read ahead for stepping.
  ReadAhead& read_ahead() { return read_ahead_; }
  // Steps asked for while one is under way gather here: the next step goes
  // as far as they all ask together (a held key skips what cannot be shown
  // in time, and ends where it was let go).
  struct StepsWaiting {
    bool queued = false;    // a step is queued or under way
    bool absolute = false;  // to the first or the last photo, then count further
    Step to = Step::First;
    int count = 0;      // onward (positive) or back
    int direction = 0;  // of the last step taken: where to read ahead
    bool wrap = false;  // past the last photo to the first (a slideshow)
    [[nodiscard]] bool any() const { return absolute || count != 0; }
  } steps;
  // The file's Exif orientation tag, 0 when it has none.
  int orientation() const { return orientation_; }
  // Why the file is damaged, in plain words; empty when it decoded cleanly.
  const QString& damage() const { return damage_; }
  // A pasted picture is shown: frames are still cut from the file.
  bool is_pasted() const { return pasted_; }
  const QString& title() const { return title_; }
  [[nodiscard]] bool is_modified() const { return modified_; }
  void set_modified(bool m) { modified_ = m; }

  // The pixels a turn asked about would leave out, in the file's pixels,
  // which the views shade while the question is open; none otherwise.
  void set_left_out(std::vector<CropRect> rects) {
    left_out_ = std::move(rects);
    emit redraw_requested();
  }
  const std::vector<CropRect>& left_out() const { return left_out_; }

  // Views count themselves in and out, so that closing knows the last one.
  void attach_view() { ++views_; }
  void detach_view() { --views_; }
  int view_count() const { return views_; }
  // Every view of the document repaints as a whole.
  void update_all_views() { emit redraw_requested(); }

  int block_width = 8;
  int block_height = 8;
  int drop_logo = 0;
  int drop_legend = 0;
  QSize doc_size{1, 1};

 signals:
  void title_changed();
  void redraw_requested();
  // The image was replaced by one of another size (or the same): a pasted
  // picture, or another photo (other_photo); old_orientation: the tag of
  // the one before.
  void image_replaced(int old_width, int old_height, int old_orientation, bool other_photo);
  // The file was read again (after it was turned): the picture is another.
  void reloaded();
  void full_ready();
  // The full decode failed (full_error says why).
  void full_failed();
  // Something the user should be told ("Image is too large").
  void message(const QString& text);
  // Files of the photo's folder came or went (a photo deleted, renamed,
  // moved or written beside it).
  void folder_changed();

 private:
  // The bitmap shown from now on (one the views can show); the one before,
  // and its image, are freed beside the window.
  void show_bitmap(DibHandle bitmap);
  [[nodiscard]] bool take(const std::string& native, DecodeResult& decoded);
  // The full decode's result for the picture it was started for.
  void take_full(int picture, DecodeResult& full);

  QString path_name_;
  std::string native_path_;  // the file as the system names it
  QString title_;
  bool modified_ = false;
  SharedDib dib_;
  QImage image_;
  int views_ = 0;
  std::vector<CropRect> left_out_;
  int orientation_ = 0;
  QString damage_;
  bool pasted_ = false;
  int image_w_ = 0, image_h_ = 0;  // the image's own size
  bool reduced_ = false;
  QString full_error_;
  int picture_ = 0;  // counts the pictures shown: a full decode is for one of them
  ReadAhead read_ahead_;
  JobQueue jobs_;  // last: its work ends before the rest goes
};

}  // namespace quiltwin
