// SPDX-License-Identifier: GPL-3.0-or-later
// The interface in the user's language.
#pragma once

#include <QLocale>
#include <QObject>

namespace quiltwin {

// Installs the translations for locale on the application: Qt's own, for
// its standard dialogs, and Quiltwin's, found beside the program
// (translations/) or in the installed share folder; English when Quiltwin
// does not speak the locale's language, and then false.
[[nodiscard]] bool install_translations(const QLocale& locale, QObject* owner);

}  // namespace quiltwin
