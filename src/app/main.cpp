/*
 * Sets the application's names before startup() gets the command-line arguments; a failed startup
 * exits with 1 before the event loop.
 */
#include <QApplication>

#include "app/quiltwin_app.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setOrganizationName("Quiltwin");
  QApplication::setApplicationName("Quiltwin");
  QApplication::setApplicationDisplayName("Quiltwin");
  quiltwin::CQuiltwinApp app;
  if (!app.startup(QApplication::arguments().mid(1))) return 1;
  return QApplication::exec();
}
