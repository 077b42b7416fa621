// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/photo_info_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace quiltwin {

namespace {

// Turns what a photo records into text for people: words from the "Quiltwin" translations, numbers
// and dates in the locale the caller passes. photo_info_rows builds the summary from the small
// formatters, and a formatter that has nothing to say returns an empty string, which keeps its row
// out. photo_info_table starts with those same rows and then lists the raw fields section by
// section. Nothing is kept between calls.
QString file_size(long long bytes, const QLocale& l) {
  const QString all = l.toString(bytes);
  // The switch comes at exactly 1048576 bytes, which reads "1.0 MB". The full count stands in
  // brackets, so the rounding hides nothing.
  if (bytes >= 1024 * 1024)
    return QCoreApplication::translate("Quiltwin", "%1 MB (%2 bytes)").arg(l.toString(bytes / 1048576.0, 'f', 1), all);
  // Small files stay in KB with one decimal: 512 bytes read "0.5 KB".
  return QCoreApplication::translate("Quiltwin", "%1 KB (%2 bytes)").arg(l.toString(bytes / 1024.0, 'f', 1), all);
}

// "1/250 s" below a second, else "2.5 s" in the locale's digits.
QString exposure(std::uint32_t numerator, std::uint32_t denominator, const QLocale& l) {
  // The cast makes this a floating division; in integers 1/250 would be 0. The denominator must
  // not be 0, which photo_info_rows checks before it calls.
  const double seconds = static_cast<double>(numerator) / denominator;
  // With a numerator of 1 the recorded denominator is printed as it is, with no rounding on the
  // way.
  if (seconds < 1 && numerator == 1)
    return QCoreApplication::translate("Quiltwin", "1/%1 s").arg(l.toString(denominator));
  // Other fractions are brought to the same form: 10/2500 is 0.004 s, whose inverse gives "1/250
  // s".
  if (seconds < 1) return QCoreApplication::translate("Quiltwin", "1/%1 s").arg(l.toString(qRound(1 / seconds)));
  // Three significant digits, without trailing zeros: 25/10 gives "2.5 s", 30/1 gives "30 s".
  return QCoreApplication::translate("Quiltwin", "%1 s").arg(l.toString(seconds, 'g', 3));
}

// As recorded ("2026:12:24 10:30:00"), in the locale's long date and time;
// as recorded when it is no date.
QString date_taken(const std::string& recorded, const QLocale& l) {
  const QString text = QString::fromStdString(recorded);
  const QDateTime at = QDateTime::fromString(text, "yyyy:MM:dd HH:mm:ss");
  // Text that fits the pattern but names no real day, such as month 00, fails here too and is
  // returned unchanged.
  if (!at.isValid()) return text;
  return QCoreApplication::translate("Quiltwin", "%1, %2")
      .arg(l.toString(at.date(), QLocale::LongFormat), l.toString(at.time(), QLocale::ShortFormat));
}

}  // namespace

// For tags 5 and 7 the order of the words matters: mirror first, then rotate. Rotating first would
// turn one of them into the other. A tag outside 1 to 8 gives an empty string, so photo_info_rows
// shows no orientation row for it.
QString orientation_words(int tag) {
  switch (tag) {
    case 1:
      return QCoreApplication::translate("Quiltwin", "upright");
    case 2:
      return QCoreApplication::translate("Quiltwin", "mirrored left to right");
    case 3:
      return QCoreApplication::translate("Quiltwin", "rotated 180 degrees");
    case 4:
      return QCoreApplication::translate("Quiltwin", "mirrored top to bottom");
    case 5:
      return QCoreApplication::translate("Quiltwin", "mirrored left to right and rotated 90 degrees anticlockwise");
    case 6:
      return QCoreApplication::translate("Quiltwin", "rotated 90 degrees clockwise");
    case 7:
      return QCoreApplication::translate("Quiltwin", "mirrored left to right and rotated 90 degrees clockwise");
    case 8:
      return QCoreApplication::translate("Quiltwin", "rotated 90 degrees anticlockwise");
    default:
      return {};
  }
}

QString position_words(const PhotoInfo& info, const QLocale& l) {
  // This also drops a recorded altitude that comes without a position.
  if (!info.has_position) return {};
  // The letter carries the sign, so the number is printed without it: -33.86 becomes "33.860000°
  // S". Zero counts as north, and as east below.
  const QString latitude = QString(info.latitude < 0 ? QCoreApplication::translate("Quiltwin", "%1° S")
                                                     : QCoreApplication::translate("Quiltwin", "%1° N"))
                               .arg(l.toString(std::abs(info.latitude), 'f', 6));
  const QString longitude = QString(info.longitude < 0 ? QCoreApplication::translate("Quiltwin", "%1° W")
                                                       : QCoreApplication::translate("Quiltwin", "%1° E"))
                                .arg(l.toString(std::abs(info.longitude), 'f', 6));
  QString words = QCoreApplication::translate("Quiltwin", "%1, %2").arg(latitude, longitude);
  // The altitude is rounded to whole metres: 28.6 reads "29 m".
  if (info.has_altitude)
    words = QCoreApplication::translate("Quiltwin", "%1; %2 m above sea level")
                .arg(words, l.toString(info.altitude, 'f', 0));
  return words;
}

// Rows come out in the order of the add calls. The last one compares the recorded tag with
// shown_tag: a photo tagged 6 but shown with tag 1 says it is shown as stored and would be rotated
// 90 degrees clockwise; otherwise the recorded tag's own words are used.
QList<QPair<QString, QString>> photo_info_rows(const PhotoInfo& info, int shown_tag, const QLocale& l) {
  QList<QPair<QString, QString>> rows;
  if (!info.ok) return rows;
  // Drops empty values, so callers may pass a camera, lens or position without testing it. The
  // name arrives as a variable, so each literal needs QT_TRANSLATE_NOOP at the call for the
  // translation tools to find it.
  auto add = [&rows](const char* name, const QString& value) {
    if (!value.isEmpty()) rows.append({QCoreApplication::translate("Quiltwin", name), value});
  };
  // As shown: a photo lying on its side is shown standing.
  const bool across = shown_tag >= 5 && shown_tag <= 8;
  // Tags 5 to 8 include a quarter turn, which swaps the sides: 4000 x 3000 stored with tag 6 is
  // shown as 3000 x 4000, and the row then gives the stored size as well.
  const QString shown =
      QCoreApplication::translate("Quiltwin", "%1 x %2")
          .arg(l.toString(across ? info.height : info.width), l.toString(across ? info.width : info.height));
  add(QT_TRANSLATE_NOOP("Quiltwin", "Pixel size"),
      across ? QCoreApplication::translate("Quiltwin", "%1 (stored %2 x %3)")
                   .arg(shown, l.toString(info.width), l.toString(info.height))
             : shown);
  // Zero is a real size and gets its row; a negative count gets none.
  if (info.file_bytes >= 0) add(QT_TRANSLATE_NOOP("Quiltwin", "File size"), file_size(info.file_bytes, l));
  if (!info.date_taken.empty()) add(QT_TRANSLATE_NOOP("Quiltwin", "Date taken"), date_taken(info.date_taken, l));
  add(QT_TRANSLATE_NOOP("Quiltwin", "Camera"), QString::fromStdString(info.camera));
  add(QT_TRANSLATE_NOOP("Quiltwin", "Lens"), QString::fromStdString(info.lens));
  // Keeps a zero denominator away from the division in exposure.
  if (info.exposure_denominator)
    add(QT_TRANSLATE_NOOP("Quiltwin", "Exposure"), exposure(info.exposure_numerator, info.exposure_denominator, l));
  if (info.aperture > 0)
    add(QT_TRANSLATE_NOOP("Quiltwin", "Aperture"),
        QCoreApplication::translate("Quiltwin", "f/%1").arg(l.toString(info.aperture, 'g', 3)));
  if (info.iso > 0) add(QT_TRANSLATE_NOOP("Quiltwin", "ISO"), l.toString(static_cast<qlonglong>(info.iso)));
  if (info.focal_length > 0)
    add(QT_TRANSLATE_NOOP("Quiltwin", "Focal length"),
        QCoreApplication::translate("Quiltwin", "%1 mm").arg(l.toString(info.focal_length, 'g', 4)));
  add(QT_TRANSLATE_NOOP("Quiltwin", "Position"), position_words(info, l));
  // How it is shown: turned as the tag asks, or as stored.
  if (info.orientation > 1 && shown_tag == 1)
    add(QT_TRANSLATE_NOOP("Quiltwin", "Orientation"),
        QCoreApplication::translate("Quiltwin", "shown as stored (upright it would be %1)")
            .arg(orientation_words(info.orientation)));
  else
    add(QT_TRANSLATE_NOOP("Quiltwin", "Orientation"), orientation_words(info.orientation));
  return rows;
}

// File leaves the switch for the return at the end, which also serves a value outside the
// enumeration.
QString section_title(InfoSection section) {
  switch (section) {
    case InfoSection::Camera:
      return QCoreApplication::translate("Quiltwin", "Camera, lens and exposure");
    case InfoSection::Date:
      return QCoreApplication::translate("Quiltwin", "Date");
    case InfoSection::Position:
      return QCoreApplication::translate("Quiltwin", "Position");
    case InfoSection::File:
      break;
  }
  return QCoreApplication::translate("Quiltwin", "File");
}

QString photo_info_table(const PhotoInfo& info, int shown_tag, const QLocale& locale) {
  QStringList lines;
  for (const auto& [name, value] : photo_info_rows(info, shown_tag, locale)) lines << name + ":\t" + value;
  // This list sets the order of the sections; a section missing from it would not be printed at
  // all. Within a section the fields keep their order in info.fields.
  for (InfoSection section : {InfoSection::Camera, InfoSection::Date, InfoSection::Position, InfoSection::File}) {
    bool titled = false;
    for (const InfoField& f : info.fields) {
      if (f.section != section) continue;
      // The blank line and the title wait for the section's first field, so a section without
      // fields leaves no trace.
      if (!titled) lines << QString() << section_title(section);
      titled = true;
      lines << QString::fromStdString(f.label) + ":\t" + QString::fromStdString(f.value);
    }
  }
  // join puts line ends only between lines; the last one is added here. With no rows and no fields
  // the result is a single line end.
  return lines.join('\n') + '\n';
}

}  // namespace quiltwin
