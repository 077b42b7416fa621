#include "gui/document/beside_window.h"

#include <QThread>

#include <algorithm>

namespace quiltwin {

QThreadPool& beside_window() {
  // Ended with the process, after waiting for what runs on it.
  static QThreadPool pool;
  static const bool sized = [] {
    pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    return true;
  }();
  static_cast<void>(sized);
  return pool;
}

}  // namespace quiltwin
