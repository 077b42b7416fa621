// The document of one image window: its file, the decoded bitmap for the
// views, the block size, the frame to save and its own drop options.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "core/transform/crop_rect.h"
#include "core/document/dib.h"
#include "core/document/frame.h"

namespace quiltwin {

class CDibView;
class CQuiltwinApp;

class CDibDoc : public QObject {
  Q_OBJECT

 public:
  explicit CDibDoc(CQuiltwinApp* app);
  ~CDibDoc() override;

  // An empty document: no file, no bitmap.
  bool on_new_document();
  // Decodes the file; shows the failure and gives false when it cannot.
  bool open_document(const QString& path);
  // The same for a path in the system's bytes, which need not be text.
  bool open_native(const std::string& native);
  // Saves the frame with the document's drops to target; a failure shows
  // "Cannot save image" and leaves target as it was.
  bool save_document(const QString& target);
  // Asks for a target and saves the frame there.
  void save_frame_as();
  void refresh_dib_data();
  void replace_dib(DibHandle block);

  // The frame with the document's drops, as a save or the project takes it.
  Frame frame() const;

  // Whether the document may close: asks "Save changes to %1?" when modified.
  bool can_close();

  void set_drop_logo(int on) { drop_logo = on; }
  void set_drop_legend(int legend) { drop_legend = legend; }

  bool has_dib() const { return dib != nullptr; }
  // The bitmap's rows as an image in storage order (bottom row first); it
  // refers to the bitmap's memory, nothing is copied.
  const QImage& storage_image() const { return image_; }
  int image_width() const;
  int image_height() const;

  const QString& path_name() const { return path_name_; }
  const QString& title() const { return title_; }
  bool is_modified() const { return modified_; }
  void set_modified(bool m) { modified_ = m; }

  void add_view(CDibView* view) { views_.append(view); }
  void remove_view(CDibView* view) { views_.removeAll(view); }
  const QList<CDibView*>& views() const { return views_; }
  // Every view of the document repaints as a whole.
  void update_all_views();

  int block_width = 8;
  int block_height = 8;
  CropRect crop;
  int drop_logo = 0;
  int drop_legend = 0;
  DibHandle dib;
  QSize doc_size{1, 1};

 signals:
  void title_changed();

 private:
  CQuiltwinApp* app_;
  QString path_name_;
  std::string native_path_;  // the file as the system names it
  QString title_;
  bool modified_ = false;
  QImage image_;
  QList<CDibView*> views_;
};

}  // namespace quiltwin
