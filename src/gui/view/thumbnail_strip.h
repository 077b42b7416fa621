// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of a photo's folder along the bottom of its window: every JPEG
// of the folder in the order stepping uses, upright, the one shown marked
// and kept in view; a click asks for that photo. The folder is listed and
// the thumbnails made beside the window, nearest the shown photo first, and
// only those near the view are held.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QListView>
#include <QPointer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/files/safe_output.h"

namespace quiltwin {

class StripModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit StripModel(QObject* parent = nullptr);
  ~StripModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The folder's photos (names, in stepping order) and what each file is,
  // as listed beside the window; the thumbnails held are those of the names
  // kept whose files are still the ones they were made from (a photo turned
  // in place is another file).
  void set_photos(const std::string& folder, std::vector<std::string> names, const std::vector<FileIdentity>& files);
  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& names() const { return names_; }
  int row_of(const std::string& name) const;

  // Rows first..last are in view, near is the photo shown: their missing
  // thumbnails are made nearest first; those far from them are let go.
  void want(int first, int last, int near);
  // The screen's pixels per point, for the thumbnails made from now on.
  void set_pixel_ratio(double ratio) { pixel_ratio_ = ratio; }
  // How many thumbnails are held (for tests).
  int held() const { return static_cast<int>(images_.size()); }

 private:
  void make_next();

  std::string folder_;
  std::vector<std::string> names_;
  struct Tile {
    QIcon icon;
    FileIdentity made_from;
  };
  QHash<QString, Tile> images_;  // by name
  int first_ = 0, last_ = -1, near_ = 0;
  double pixel_ratio_ = 1;
  bool making_ = false;
  std::shared_ptr<std::atomic<bool>> stop_;  // the thumbnail being made for a folder left
};

class ThumbnailStrip : public QListView {
  Q_OBJECT

 public:
  explicit ThumbnailStrip(QWidget* parent = nullptr);

  // Shows the folder of the photo at path (listing it anew when asked:
  // files came or went), marking the photo.
  void show_photo(const std::string& native_path, bool relist = false);
  StripModel* strip_model() const { return model_; }
  // The photo marked, or empty.
  std::string marked() const;

 signals:
  void photo_chosen(const std::string& native_path);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void mark(const std::string& name);
  void ask_for_visible();

  StripModel* model_;
  std::string shown_;  // the photo's name
  int listing_ = 0;    // the folder listing asked last
};

}  // namespace quiltwin
