// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quiltwin {

namespace {

// Quiltwin's own texts, beside the program or installed.
bool load_own(QTranslator* own, const QLocale& locale) {
  const QString dir = QCoreApplication::applicationDirPath();
  for (const QString& where : {dir + "/translations", dir + "/../share/quiltwin/translations"})
    if (own->load(locale, "quiltwin", "_", where)) return true;
  return false;
}

}  // namespace

bool install_translations(const QLocale& locale, QObject* owner) {
  // Only a language the locale asks for: the C locale and English have no
  // Qt translation to load, and a locale Quiltwin does not speak gets its
  // English, never another language that happens to be installed.
  const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
  if (!english) {
    auto* qt = new QTranslator(owner);
    if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qt);
  }
  auto* own = new QTranslator(owner);
  const bool spoken = !english && load_own(own, locale);
  // English also words the few texts whose source is not English.
  if (spoken || load_own(own, QLocale(QLocale::English))) QCoreApplication::installTranslator(own);
  return spoken || english;
}

}  // namespace quiltwin
