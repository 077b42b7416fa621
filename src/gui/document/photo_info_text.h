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

// The rows Photo Info shows first, name and value, in order; a field the
// photo does not record is left out. shown_tag: the orientation the photo
// is shown in (1: as stored), which the size and orientation follow.
[[nodiscard]] QList<QPair<QString, QString>> photo_info_rows(const PhotoInfo& info, int shown_tag,
                                                             const QLocale& locale = QLocale());

// How an Exif orientation tag (1 to 8) turns the stored picture to show
// it upright, in words ("rotated 90 degrees clockwise").
[[nodiscard]] QString orientation_words(int tag);

// The GPS position recorded: "33.860000° S, 151.200000° E; 29 m above sea
// level"; empty without one.
[[nodiscard]] QString position_words(const PhotoInfo& info, const QLocale& locale = QLocale());

[[nodiscard]] QString section_title(InfoSection section);

// All of it as text, as Copy puts it on the clipboard: the first rows,
// then each section's fields, "name:<tab>value" a line.
[[nodiscard]] QString photo_info_table(const PhotoInfo& info, int shown_tag, const QLocale& locale = QLocale());

}  // namespace quiltwin
