// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>

#include "core/document/photo_info.h"
#include "core/files/safe_output.h"
#include "gui/app/memory_policy.h"
#include "gui/app/quiltwin_app.h"
#include "gui/app/translations.h"

int main(int argc, char** argv) {
  // Both before any thread starts.
  quiltwin::install_output_cleanup();
  quiltwin::return_memory_promptly();
  QApplication qt(argc, argv);
  QApplication::setOrganizationName("Quiltwin");
  QApplication::setApplicationName("Quiltwin");
  // Empty, not unset: the window system would append a set (or defaulted)
  // display name to every caption ("... - x.jpg — Quiltwin").
  QApplication::setApplicationDisplayName(QString());
  static_cast<void>(quiltwin::install_translations(QLocale::system(), &qt));  // English when there are none
  quiltwin::CQuiltwinApp app;
  quiltwin::prepare_photo_info();
  // File names as the system's bytes, not as text in the locale's encoding.
  QStringList args;
  std::vector<std::string> native;
  for (int i = 1; i < argc; ++i) {
    args << QFile::decodeName(argv[i]);
    native.emplace_back(argv[i]);
  }
  QObject::connect(&app, &quiltwin::CQuiltwinApp::startup_failed, &qt, [] { QCoreApplication::exit(1); });
  if (!app.startup(args, native)) return 1;
  return QApplication::exec();
}
