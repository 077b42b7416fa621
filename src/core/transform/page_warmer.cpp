// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/page_warmer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <system_error>

#include "core/vocabulary/operation.h"

namespace quiltwin {

void PageWarmer::add(const void* start, std::size_t bytes) {
  const auto from = reinterpret_cast<std::uintptr_t>(start), to = from + bytes;
  if (!ranges_.empty() && from >= ranges_.back().second && from - ranges_.back().second <= 4096) {
    ranges_.back().second = to;
    return;
  }
  ranges_.emplace_back(from, to);
}

void PageWarmer::start() {
  if (started_) return;
  started_ = true;
  std::uintptr_t bytes = 0;
  for (const auto& [from, to] : ranges_) bytes += to - from;
  // Below this, starting a thread costs about what it saves.
  constexpr std::uintptr_t kWorthIt = 4 << 20;
  if (bytes < kWorthIt) return;
#ifdef MADV_HUGEPAGE
  // Large pages where the system gives them on request: fewer faults, and
  // fewer misses of the address cache while the codec walks the arrays.
  constexpr std::uintptr_t kLarge = 2 << 20;
  for (const auto& [from, to] : ranges_) {
    const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1), end = to & ~(kLarge - 1);
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
#endif
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // On one core the faults would only change hands.
  if (page == 0 || (page & (page - 1)) != 0 || usable_cores() < 2) return;
  try {
    thread_ = std::thread([ranges = std::move(ranges_), page] {
      for (const auto& [from, to] : ranges) {
        // Whole pages only: a page at an edge may be no one's, and the call
        // would fail on it.
        const std::uintptr_t first = (from + page - 1) & ~(page - 1), end = to & ~(page - 1);
        // A kernel that cannot do this says so, and the work faults them in as before.
        if (end > first && madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) return;
      }
    });
  } catch (const std::system_error&) {  // no thread to be had
  }
#endif
}

const void* give_back(const void* start, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return start;
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (from + page - 1) & ~(page - 1), end = (from + bytes) & ~(page - 1);
  if (end <= first || madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) != 0) return start;
  return reinterpret_cast<const void*>(end);
}

void PageWarmer::finish() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace quiltwin
