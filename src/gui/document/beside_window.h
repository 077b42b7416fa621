// Work and clean-up beside the window's thread, on a pool of their own:
// Qt's painting of large images waits for the global pool, which long work
// of ours must not hold.
#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace quiltwin {

QThreadPool& beside_window();

// Drops what it holds on that pool: the last count of a large bitmap gives
// its pages back to the system (munmap), which must not stall the window.
template <class T>
void release_beside_window(T held) {
  auto box = std::make_shared<T>(std::move(held));  // the pool's task is copied: one box for it
  beside_window().start([box]() mutable { *box = T(); });
}

}  // namespace quiltwin
