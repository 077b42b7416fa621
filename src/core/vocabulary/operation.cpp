// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/vocabulary/operation.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

namespace quiltwin {

// Bounds what concurrent work takes of memory and cores. The default limit is half of physical
// memory, or 1 GiB when sysconf cannot tell. Jobs that share a MemoryBudget call reserve before
// they start and release with the same need when they end. run_on_threads spreads one callable
// over threads and joins them, while check_budget judges the size of a single operation and
// explains a refusal through why.
std::uint64_t default_memory_limit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::uint64_t(1) << 30;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) / 2;
}

void MemoryBudget::reserve(std::uint64_t need) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A job larger than the whole budget still gets in once running_ is 0, so it cannot wait for
  // ever: need 10 with bytes_ 8 starts alone, and a later need of 1 waits until it ends.
  freed_.wait(lock, [&] { return running_ == 0 || held_ + need <= bytes_; });
  held_ += need;
  ++running_;
}

void MemoryBudget::release(std::uint64_t need) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // held_ is unsigned; the min stops it from wrapping round to a huge value.
    held_ -= std::min(held_, need);
    --running_;
  }
  // Waiters have different needs, so all of them wake and test again; waking one might pick a job
  // that still does not fit.
  freed_.notify_all();
}

unsigned usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void run_on_threads(unsigned count, const std::function<void()>& work) {
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < count; ++t) {
    try {
      // Each thread runs its own copy of work; an exception that leaves it ends the program.
      threads.emplace_back(work);
    } catch (const std::system_error&) {  // a process limit: fewer at a time
      break;
    }
  }
  if (threads.empty()) work();
  for (std::thread& t : threads) t.join();
}

BudgetVerdict check_budget(const TransformControl& control, std::uint64_t needed, std::uint32_t width,
                           std::uint32_t height, long long file_bytes, Reason* why) {
  const std::uint64_t mib = 1024 * 1024;
  // Rounded up, while the limit is rounded down, so the message shows more needed than allowed: 5
  // MiB and a byte against 5 MiB reads 6 against 5.
  const auto need_mib = static_cast<long long>((needed + mib - 1) / mib);
  if (needed > control.memory_limit) {
    *why = reason_of(ReasonCode::OverMemoryLimit, {need_mib, static_cast<long long>(control.memory_limit / mib)});
    return BudgetVerdict::OverLimit;
  }
  // For 2 GiB needed the quotient is 2147483: a file of 2000000 bytes is refused, one of 3000000
  // passes.
  if (!control.allow_large && needed > kBombThreshold && static_cast<std::uint64_t>(file_bytes) < needed / 1000) {
    *why = reason_of(ReasonCode::LikelyBomb, {width, height, need_mib, file_bytes});
    return BudgetVerdict::LikelyBomb;
  }
  return BudgetVerdict::Fits;
}

}  // namespace quiltwin
