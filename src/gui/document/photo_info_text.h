// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's information in the interface's language and the locale's
// numbers and dates.
#pragma once

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

#include "core/document/photo_info.h"

namespace quiltwin {

// The rows Photo Info shows, name and value, in order; a field the photo
// does not record is left out.
[[nodiscard]] QList<QPair<QString, QString>> photo_info_rows(const PhotoInfo& info, const QLocale& locale = QLocale());

// What an Exif orientation tag (1 to 8) says, in words.
[[nodiscard]] QString orientation_words(int tag);

}  // namespace quiltwin
