// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/dib_doc.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVector>

#include <atomic>
#include <memory>

#include "core/messages/reasons.h"
#include "gui/document/beside_window.h"
#include "gui/document/reason_text.h"

namespace quiltwin {
namespace {

// Keeps the picture shown, its name and its state in step. Decoded files come in through take and
// pasted bitmaps through replace_image; both check the bitmap, count a new picture and pass it to
// show_bitmap before they signal. After a reduced decode a job decodes the file in full, and
// take_full swaps that in if the same picture is still shown. Members change on the window's
// thread; the worker gets copies.
std::atomic<int> g_new_count{0};

QString decoded_name(const std::string& native) { return QFile::decodeName(QByteArray::fromStdString(native)); }

// What the views can show: 8 or 24 bits, bottom-up, not empty.
bool showable(const DibHandle& bitmap) {
  if (!bitmap || !bitmap->data()) return false;
  const int bits = dib_bit_count(bitmap->data());
  return dib_width(bitmap->data()) > 0 && dib_height(bitmap->data()) > 0 && (bits == 8 || bits == 24);
}

}  // namespace

CDibDoc::CDibDoc(const AppOptions& options, QObject* parent) : QObject(parent) {
  drop_logo = options.drop_logo;
  drop_legend = options.drop_legend;
}

CDibDoc::~CDibDoc() {
  // This sets a flag and does not wait. The wait comes in the destructor of jobs_, which is
  // declared last and so goes first.
  jobs_.cancel_all();
  release_beside_window(std::make_pair(std::move(dib_), std::move(image_)));
}

void CDibDoc::decode_full_in_background() {
  if (!reduced_) return;
  const int picture = picture_;
  const QPointer<CDibDoc> self(this);
  // The outer lambda runs on the window's thread when the job's turn comes, so it checks again and
  // copies the path there. The middle one runs on the worker and must not look into self; the
  // innermost is back on the window's thread and may.
  jobs_.add(JobKind::Background, QCoreApplication::translate("Quiltwin", "loading the full image..."),
            [self, picture]() -> JobWork {
              if (!self || picture != self->picture_ || !self->reduced_) return {};
              const std::string path = self->native_path_;
              return [self, picture, path](const std::atomic<bool>& cancel) -> JobDone {
                TransformControl control;
                control.cancel = &cancel;
                auto full = std::make_shared<DecodeResult>(decode_jpeg_file(path, control));
                return [self, picture, full] {
                  if (self) self->take_full(picture, *full);
                };
              };
            });
}

void CDibDoc::take_full(int picture, DecodeResult& full) {
  if (picture != picture_ || !reduced_) return;  // another picture is shown now
  // The size must be the one noted with the reduced bitmap: 1000 x 750 shown for a 4000 x 3000
  // image is replaced by 4000 x 3000 or not at all. On failure the reduced one stays shown and
  // reduced_ stays true.
  if (!showable(full.dib) || dib_width(full.dib->data()) != image_w_ || dib_height(full.dib->data()) != image_h_) {
    full_error_ = full.dib ? QString(QCoreApplication::translate("Quiltwin", "the file changed after it was opened"))
                           : reason_text(full.reason);
    release_beside_window(std::move(full.dib));
    emit full_failed();
    return;
  }
  show_bitmap(std::move(full.dib));
  reduced_ = false;
  emit full_ready();
  emit redraw_requested();
}

void CDibDoc::on_new_document() {
  title_ = QString(QCoreApplication::translate("Quiltwin", "QUILTWIN Document%1")).arg(++g_new_count);
}

// Nothing changes before the check, so after false the old picture, path and title still hold.
bool CDibDoc::take(const std::string& native, DecodeResult& decoded) {
  if (!showable(decoded.dib)) return false;
  jobs_.cancel_background();  // a full decode of the picture shown before is of no use now
  // A full decode that ends in spite of the cancel carries the old number, and take_full drops it.
  ++picture_;
  full_error_.clear();
  // Set before show_bitmap, which derives doc_size from it. Without a size from the decode the
  // bitmap's own is taken, and reduced_ comes out false.
  image_w_ = decoded.image_width ? decoded.image_width : dib_width(decoded.dib->data());
  image_h_ = decoded.image_height ? decoded.image_height : dib_height(decoded.dib->data());
  reduced_ = dib_width(decoded.dib->data()) != image_w_;
  damage_ = decoded.warnings > 0 ? reason_text(decoded.reason) : QString();
  if (decoded.block_width) block_width = decoded.block_width;
  if (decoded.block_height) block_height = decoded.block_height;
  show_bitmap(std::move(decoded.dib));
  native_path_ = native.empty() || native[0] == '/' ? native : with_trailing_separator(current_directory()) + native;
  const QString path = decoded_name(native);
  path_name_ = QFileInfo(path).absoluteFilePath();
  title_ = QFileInfo(path).fileName();
  modified_ = false;
  pasted_ = false;
  orientation_ = decoded.orientation;
  emit title_changed();
  return true;
}

bool CDibDoc::load(const std::string& native, DecodeResult decoded) {
  if (!take(native, decoded)) return false;
  if (views_ > 0) emit reloaded();  // shown again after a change of the file
  return true;
}

bool CDibDoc::load_other(const std::string& native, DecodeResult decoded) {
  // Read first, because take overwrites all three.
  const int old_w = image_width(), old_h = image_height(), old_tag = orientation_;
  if (!take(native, decoded)) return false;
  emit image_replaced(old_w, old_h, old_tag, true);
  emit redraw_requested();
  return true;
}

// The bitmap must have passed showable: its header is read unchecked, and every depth but 24 is
// taken for indexed.
void CDibDoc::show_bitmap(DibHandle bitmap) {
  // What threads still read of the old one they hold themselves; the
  // window's thread only lets go of it.
  release_beside_window(std::make_pair(std::move(dib_), std::move(image_)));
  dib_ = SharedDib(std::move(bitmap));
  const std::uint8_t* header = dib_->data();
  const std::int32_t w = dib_width(header), h = dib_height(header);
  const int bits = dib_bit_count(header);
  doc_size = image_w_ ? QSize(image_w_, image_h_) : QSize(w, h);
  // Read-only, and every copy holds a count of the bitmap: the image never
  // outlives the memory it shows.
  image_ = QImage(
      dib_pixels(header), w, h, static_cast<qsizetype>(dib_stride(header)),
      bits == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8,
      [](void* held) { delete static_cast<SharedDib*>(held); }, new SharedDib(dib_));
  if (bits == 8) {
    QVector<QRgb> table;
    for (const PaletteEntry& e : palette_from_dib(dib_.get())) table.append(qRgb(e.red, e.green, e.blue));
    // A palette may be shorter than 256 entries; the zeros added give each possible pixel value an
    // entry.
    table.resize(256);
    image_.setColorTable(table);
  }
}

void CDibDoc::replace_image(DibHandle block) {
  if (!showable(block)) {  // the picture shown stays
    emit message(QCoreApplication::translate("Quiltwin", "Image is too large"));
    return;
  }
  const int old_w = image_width(), old_h = image_height();
  jobs_.cancel_background();  // the pasted bitmap is the picture now, at its own size
  ++picture_;
  full_error_.clear();
  reduced_ = false;
  // Zero makes image_width and image_height fall back on the bitmap: 640 x 480 pasted over a 4000
  // x 3000 photo reports 640 x 480. The old size was read above for the signal.
  image_w_ = image_h_ = 0;
  show_bitmap(std::move(block));
  modified_ = true;
  pasted_ = true;
  emit image_replaced(old_w, old_h, orientation_, false);
  emit redraw_requested();
}

Frame CDibDoc::frame(const CropRect& crop) const {
  Frame s;
  s.source_path = native_path_;
  s.title = title_.toStdString();
  s.crop = crop;
  s.block_width = block_width;
  s.block_height = block_height;
  s.drop_logo = drop_logo;
  s.drop_legend = drop_legend;
  return s;
}

int CDibDoc::image_width() const { return !dib_ ? 0 : image_w_ ? image_w_ : dib_width(dib_->data()); }
int CDibDoc::image_height() const { return !dib_ ? 0 : image_h_ ? image_h_ : dib_height(dib_->data()); }

// The picture is untouched and picture_ not raised, so a full decode still queued goes on and
// reads the new path when it starts; one already running keeps the path it copied.
void CDibDoc::rename(const QString& path) {
  path_name_ = QFileInfo(path).absoluteFilePath();
  native_path_ = QFile::encodeName(path_name_).toStdString();
  title_ = QFileInfo(path).fileName();
  emit title_changed();
}

}  // namespace quiltwin
