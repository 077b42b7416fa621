// SPDX-License-Identifier: GPL-3.0-or-later
// Giving memory back to the system after a window closed (the rest of the
// policy is the programs' own: core/vocabulary/memory_policy.h).
#pragma once

namespace quiltwin {

// Gives back what the allocator still holds free (after a window closed),
// beside the window's thread.
void trim_memory_beside_window();

}  // namespace quiltwin
