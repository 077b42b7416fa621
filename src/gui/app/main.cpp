// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

#include "core/document/photo_info.h"
#include "core/files/safe_output.h"
#include "core/vocabulary/memory_policy.h"
#include "gui/app/quiltwin_app.h"
#include "gui/app/translations.h"

namespace {

// --help or --version before any "--": said on standard output, in the
// user's language, without a window (none is needed, nor a display).
int answer_at_once(int argc, char** argv) {
  bool help = false, version = false;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    version = version || std::strcmp(argv[i], "--version") == 0;
  }
  if (!help && !version) return -1;
  QCoreApplication core(argc, argv);
  static_cast<void>(quiltwin::install_translations(QLocale::system(), &core));
  QString text;
  if (help)
    text = QCoreApplication::translate("Quiltwin",
                                       "Usage: quiltwin [FILE...]\n"
                                       "Shows JPEG photographs with their block grid; cuts frames from them, pastes\n"
                                       "a logo and a legend into their corners, turns them and joins them into one\n"
                                       "grid, all without loss.\n"
                                       "\n"
                                       "  FILE...      photos to open, each in a window of its own\n"
                                       "  --help       this help\n"
                                       "  --version    the version\n"
                                       "\n"
                                       "Help > Quick Guide in the window says how; quiltwin-cli does the same\n"
                                       "without a window.\n");
  else
    text = QString("quiltwin %1\n").arg(QUILTWIN_VERSION);
  const bool written = std::fputs(text.toLocal8Bit().constData(), stdout) >= 0;
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = answer_at_once(argc, argv); status >= 0) return status;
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
