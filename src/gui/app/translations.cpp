// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quiltwin {

bool install_translations(const QLocale& locale, QObject* owner) {
  if (locale.language() == QLocale::English || locale.language() == QLocale::C) return false;
  auto* qt = new QTranslator(owner);
  if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  const QString dir = QCoreApplication::applicationDirPath();
  auto* own = new QTranslator(owner);
  for (const QString& where : {dir + "/translations", dir + "/../share/quiltwin/translations"})
    if (own->load(locale, "quiltwin", "_", where)) {
      QCoreApplication::installTranslator(own);
      return true;
    }
  return false;
}

}  // namespace quiltwin
