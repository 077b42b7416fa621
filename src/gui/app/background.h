// Long work (opening, saving, joining) off the window's thread: the work
// runs on a thread of its own while the window's event loop goes on, so
// menus, scrolling, other windows and timers keep answering; the call
// returns the work's result once it is done.
#pragma once

#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <thread>
#include <utility>

namespace quiltwin {

// True while some such work runs; the main window will not close then.
inline std::atomic<int>& background_work() {
  static std::atomic<int> running{0};
  return running;
}

template <class Work>
auto run_in_background(Work work) -> decltype(work()) {
  using Result = decltype(work());
  Result result{};
  QEventLoop loop;
  ++background_work();
  std::thread worker([&] {
    result = work();
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  --background_work();
  return result;
}

}  // namespace quiltwin
