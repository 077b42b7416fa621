// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's shared thumbnails, by the freedesktop.org Thumbnail
// Managing Standard: a PNG of at most 128 pixels a side in
// $XDG_CACHE_HOME/thumbnails/normal (~/.cache/... when unset), or of 256 in
// .../large for a screen of more than one pixel per point, named by the
// MD5 of the photo's file URI and holding Thumb::URI, Thumb::MTime and
// Thumb::Size, so
// that a folder seen once shows at once, and other programs share them.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <string>

namespace quiltwin {

// The standard's two sizes, each in a folder of its own.
enum class ThumbnailSize { Normal = 128, Large = 256 };

// The cache's file for the photo at an absolute path.
[[nodiscard]] QString thumbnail_file(const QString& absolute_path, ThumbnailSize size = ThumbnailSize::Normal);

// The photo's thumbnail, upright: the cached one when it is of the photo
// as it is now (its URI, modification time and, where kept, size), else
// made from the photo
// (see make_preview) and stored in the cache. Null when the photo cannot
// be read. Reads and writes files: for a thread beside the window.
[[nodiscard]] QImage thumbnail_for(const std::string& native, ThumbnailSize size = ThumbnailSize::Normal,
                                   const std::atomic<bool>* cancel = nullptr);

}  // namespace quiltwin
