// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/beside_window.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace quiltwin {
namespace {

QThreadPool& pool() {
  // Ended with the process, after waiting for what runs on it.
  static QThreadPool threads;
  static const bool sized = [] {
    threads.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    return true;
  }();
  static_cast<void>(sized);
  return threads;
}

// Orders what the caller set up before what the worker reads, in a way the
// race checker sees: the pool's own hand-over is inside Qt, which it does
// not watch.
std::mutex& handover() {
  static std::mutex m;
  return m;
}

}  // namespace

void run_beside_window(std::function<void()> work) {
  std::lock_guard<std::mutex> giving(handover());
  pool().start([work = std::move(work)] {
    { std::lock_guard<std::mutex> taking(handover()); }
    work();
  });
}

int beside_window_threads() { return pool().maxThreadCount(); }

bool wait_beside_window(int timeout_ms) { return pool().waitForDone(timeout_ms); }

}  // namespace quiltwin
