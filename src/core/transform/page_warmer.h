// SPDX-License-Identifier: GPL-3.0-or-later
// Memory about to be written, faulted in on a thread of its own: the
// kernel's clearing of each new page then runs beside the work instead of
// within it. What the memory holds is never read or changed, so the work
// may write it all the while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace quiltwin {

class PageWarmer {
 public:
  PageWarmer() = default;
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;
  ~PageWarmer() { finish(); }

  // Memory of the caller's, to be faulted in once started; a range that
  // adjoins the last one (within a page) joins it.
  void add(const void* start, std::size_t bytes);
  // Once: asks for large pages for the ranges added (where the system gives
  // them on request), and faults them in on another thread when there is
  // one to be had and another core to run it.
  void start();
  [[nodiscard]] bool started() const { return started_; }
  // Waits for the thread; before the memory is given back.
  void finish();

 private:
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges_;
  std::thread thread_;
  bool started_ = false;
};

// Gives the whole pages within [start, start + bytes) back to the system:
// memory that is not read again (a read of it finds zeros). Returns where
// those pages end (start, when there were none), for the next range.
[[nodiscard]] const void* give_back(const void* start, std::size_t bytes);

}  // namespace quiltwin
