#include "gui/document/dib_doc.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>

#include "gui/app/messages.h"
#include "gui/app/quiltwin_app.h"
#include "core/document/decode.h"
#include "core/document/frame.h"
#include "gui/view/dib_view.h"

namespace quiltwin {
namespace {

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

int g_new_count = 0;

}  // namespace

CDibDoc::CDibDoc(CQuiltwinApp* app) : app_(app) {
  drop_logo = app->options.drop_logo;
  drop_legend = app->options.drop_legend;
}

CDibDoc::~CDibDoc() = default;

bool CDibDoc::on_new_document() {
  title_ = QString("QUILTWIN Document%1").arg(++g_new_count);
  return true;
}

bool CDibDoc::open_document(const QString& path) { return open_native(native_path(path)); }

bool CDibDoc::open_native(const std::string& native) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(native));
  auto decode = [&](const TransformControl& control) {
    WaitCursor wait;
    DecodeResult decoded = decode_jpeg_file(native, control);
    dib = std::move(decoded.dib);
    if (decoded.block_width) block_width = decoded.block_width;
    if (decoded.block_height) block_height = decoded.block_height;
    refresh_dib_data();
    return decoded;
  };
  DecodeResult decoded = decode(TransformControl{});
  if (decoded.likely_bomb &&
      QMessageBox::question(nullptr, kAppCaption,
                            QString("%1 is a small file that declares a very large image.\n%2\n\nOpen it anyway?")
                                .arg(path, QString::fromStdString(decoded.message)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
    TransformControl allowed;
    allowed.allow_large = true;
    decoded = decode(allowed);
  }
  if (!decoded.message.empty()) std::fprintf(stderr, "%s: %s\n", native.c_str(), decoded.message.c_str());
  const DecodeFailure why = decoded.failure;
  if (why == DecodeFailure::NonRgb) show_warning("JPEG Error", "We do not support non-RGB color spaces");
  if (why == DecodeFailure::NoDibHandle) show_warning("JPEG Error", "Failed to create a DIB Handle");
  if (!dib) {
    show_information("Cannot load image", path + ": " + QString::fromStdString(decoded.message));
    return false;
  }
  native_path_ = native.empty() || native[0] == '/' ? native : with_trailing_separator(current_directory()) + native;
  path_name_ = QFileInfo(path).absoluteFilePath();
  title_ = QFileInfo(path).fileName();
  modified_ = false;
  app_->add_recent_file(path_name_);
  emit title_changed();
  return true;
}

void CDibDoc::refresh_dib_data() {
  image_ = QImage();
  if (!dib) return;
  const std::uint8_t* header = dib->data();
  const std::int32_t w = dib_width(header), h = dib_height(header);
  if (w < 0 || h < 0) {
    dib.reset();
    show_information("Image is too large");
    return;
  }
  doc_size = QSize(w, h);
  const int bits = dib_bit_count(header);
  const int stride = static_cast<int>(dib_stride(header));
  uchar* pixels = dib_pixels(dib->data());
  if (bits == 24) {
    image_ = QImage(pixels, w, h, stride, QImage::Format_BGR888);
  } else if (bits == 8) {
    image_ = QImage(pixels, w, h, stride, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (const PaletteEntry& e : palette_from_dib(dib.get())) table.append(qRgb(e.red, e.green, e.blue));
    table.resize(256);
    image_.setColorTable(table);
  }
}

void CDibDoc::replace_dib(DibHandle block) { dib = std::move(block); }

Frame CDibDoc::frame() const {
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

int CDibDoc::image_width() const { return dib ? dib_width(dib->data()) : 0; }
int CDibDoc::image_height() const { return dib ? dib_height(dib->data()) : 0; }

bool CDibDoc::save_document(const QString& target) {
  SaveResult result;
  {
    WaitCursor wait;
    result = save_frame(frame(), render_options(app_->options), native_path(target));
  }
  modified_ = false;
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
    show_information("Cannot save image", QString::fromStdString(result.message));
  }
  return result.ok;
}

namespace {

// The save dialog: JPEG and All Files, existing folders only, and a
// question before an existing file is replaced.
QString ask_target(const QString& proposed, const QString& title) {
  QFileDialog dialog(nullptr, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({"JPEG Files (*.jpg)", "All Files (*)"});
  dialog.setDefaultSuffix("jpg");
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

}  // namespace

void CDibDoc::save_frame_as() {
  const QString target = ask_target(path_name_, QString());
  if (target.isEmpty()) return;
  save_document(target);
}

bool CDibDoc::can_close() {
  if (!modified_) return true;
  const QString name = title_;
  switch (ask_save_changes(name)) {
    case QMessageBox::No:
      return true;
    case QMessageBox::Yes: {
      // What is saved is the frame: never onto the photo itself unasked.
      const QString target = ask_target(path_name_, "Save As");
      if (target.isEmpty() || !save_document(target)) return false;
      path_name_ = QFileInfo(target).absoluteFilePath();
      native_path_ = native_path(path_name_);
      title_ = QFileInfo(target).fileName();
      emit title_changed();
      return true;
    }
    default:
      return false;
  }
}

void CDibDoc::update_all_views() {
  for (CDibView* v : views_) v->redraw();
}

}  // namespace quiltwin
