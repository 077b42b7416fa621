// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/memory_policy.h"

#include <malloc.h>

#include <QThread>

#include <algorithm>

#include "gui/document/beside_window.h"

namespace quiltwin {

void return_memory_promptly() {
  // A fixed threshold: the allocator's own one rises after each large free,
  // so that later bitmaps of a few megabytes stay in the arenas for good.
  // Once, before any thread starts.
  static_cast<void>(mallopt(M_MMAP_THRESHOLD, 1 << 20));  // NOLINT(concurrency-mt-unsafe)
  static_cast<void>(
      mallopt(M_ARENA_MAX, std::max(2, 2 * QThread::idealThreadCount())));  // NOLINT(concurrency-mt-unsafe)
}

void trim_memory_beside_window() {
  run_beside_window([] { static_cast<void>(malloc_trim(0)); });
}

}  // namespace quiltwin
