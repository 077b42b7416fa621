// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/vocabulary/memory_policy.h"

#include <malloc.h>

#include <algorithm>

#include "core/vocabulary/operation.h"

namespace quiltwin {

void return_memory_promptly() {
#ifdef M_MMAP_THRESHOLD
  // A fixed threshold: the allocator's own one rises after each large free,
  // so that later arrays and bitmaps of a few megabytes stay in the arenas
  // for good. Once, before any thread starts.
  static_cast<void>(mallopt(M_MMAP_THRESHOLD, 1 << 20));  // NOLINT(concurrency-mt-unsafe)
  static_cast<void>(
      mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, 2 * usable_cores()))));  // NOLINT(concurrency-mt-unsafe)
#endif
}

}  // namespace quiltwin
