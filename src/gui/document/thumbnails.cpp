// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/thumbnails.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTransform>
#include <QUrl>

#include <cstdio>

#include "core/files/safe_output.h"
#include "core/view/orientation.h"
#include "core/view/preview.h"

namespace quiltwin {

namespace {

QString cache_root() {
  const QByteArray set = qgetenv("XDG_CACHE_HOME");
  return (set.startsWith('/') ? QString::fromLocal8Bit(set) : QDir::homePath() + "/.cache") + "/thumbnails";
}

QByteArray uri_of(const QString& absolute_path) { return QUrl::fromLocalFile(absolute_path).toEncoded(); }

// The picture turned as the photo's tag asks.
QImage upright(const QImage& stored, int tag) {
  const Affine m = file_to_upright(stored.width(), stored.height(), shown_orientation(tag));
  return stored.transformed(QTransform(m.a, m.d, m.b, m.e, 0, 0));
}

// Through the one all-or-nothing path: a thumbnail is whole or absent.
void store(const QString& file, const QImage& image, const QByteArray& uri, long long mtime, long long bytes) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  static_cast<void>(QFile::setPermissions(QFileInfo(file).absolutePath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The keys go on the image: the writer's own text takes "Thumb" for the
  // key of "Thumb::URI".
  QImage keyed = image;
  keyed.setText("Thumb::URI", QString::fromLatin1(uri));
  keyed.setText("Thumb::MTime", QString::number(mtime));
  keyed.setText("Thumb::Size", QString::number(bytes));
  keyed.setText("Software", "Quiltwin");
  QImageWriter writer(&buffer, "png");
  if (!writer.write(keyed)) return;
  OutputFile out(QFile::encodeName(file).toStdString());
  out.set_new_mode(0600);
  FILE* f = out.ok() ? out.open_stream() : nullptr;
  if (!f) return;
  const bool written =
      std::fwrite(png.constData(), 1, static_cast<std::size_t>(png.size()), f) == static_cast<std::size_t>(png.size());
  if (std::fclose(f) == 0 && written) static_cast<void>(out.commit());
}

}  // namespace

QString thumbnail_file(const QString& absolute_path, ThumbnailSize size) {
  const QByteArray md5 = QCryptographicHash::hash(uri_of(absolute_path), QCryptographicHash::Md5).toHex();
  return cache_root() + (size == ThumbnailSize::Large ? "/large/" : "/normal/") + QString::fromLatin1(md5) + ".png";
}

QImage thumbnail_for(const std::string& native, ThumbnailSize size, const std::atomic<bool>* cancel) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return {};
  const QString path = QFileInfo(QFile::decodeName(QByteArray::fromStdString(native))).absoluteFilePath();
  const QByteArray uri = uri_of(path);
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec);
  const QString file = thumbnail_file(path, size);
  {
    // Read whole: the reader's text before the read misses keys with "::".
    QImage cached(file, "png");
    // The size too, where it was kept: a photo turned in place within the
    // same second, or with its date kept, has the same modification time.
    const QString kept_size = cached.text("Thumb::Size");
    if (!cached.isNull() && cached.text("Thumb::URI") == QString::fromLatin1(uri) &&
        cached.text("Thumb::MTime") == QString::number(mtime) &&
        (kept_size.isEmpty() || kept_size == QString::number(static_cast<long long>(st.st_size)))) {
      return cached;
    }
  }
  TransformControl control;
  control.cancel = cancel;
  const Preview p = make_preview(native, static_cast<int>(size), control);
  if (!p.ok) return {};
  const QImage stored(p.picture.pixels.data(), p.picture.width, p.picture.height,
                      static_cast<qsizetype>(p.picture.stride), QImage::Format_BGR888);
  const QImage image = upright(stored.convertToFormat(QImage::Format_RGB32), p.orientation);
  store(file, image, uri, mtime, static_cast<long long>(st.st_size));
  return image;
}

}  // namespace quiltwin
