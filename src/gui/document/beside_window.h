// SPDX-License-Identifier: GPL-3.0-or-later
// Work and clean-up beside the window's thread, on a pool of their own:
// Qt's painting of large images waits for the global pool, which long work
// of ours must not hold.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quiltwin {

// Runs work on that pool, after what this thread did before the call.
void run_beside_window(std::function<void()> work);

// The pool's threads, and a wait until its work has ended (for tests;
// false on timeout).
int beside_window_threads();
[[nodiscard]] bool wait_beside_window(int timeout_ms);

// Drops what it holds on that pool: the last count of a large bitmap gives
// its pages back to the system (munmap), which must not stall the window.
template <class T>
void release_beside_window(T held) {
  auto box = std::make_shared<T>(std::move(held));  // the pool's task is copied: one box for it
  run_beside_window([box] { *box = T(); });
}

}  // namespace quiltwin
