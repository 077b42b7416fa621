// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/memory_policy.h"

#include <malloc.h>

#include "gui/document/beside_window.h"

namespace quiltwin {

// Has glibc return free heap memory off the window's thread, keeping no padding (0).
void trim_memory_beside_window() {
  run_beside_window([] { static_cast<void>(malloc_trim(0)); });
}

}  // namespace quiltwin
