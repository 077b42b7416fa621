// SPDX-License-Identifier: GPL-3.0-or-later
// How a program's memory goes back to the system. The codec's arrays of a
// photo are freed on several threads, and the allocator would otherwise
// keep what they once held.
#pragma once

namespace quiltwin {

// Large blocks always come from, and go back to, the system; the number of
// arenas is bounded by the cores. Called once by a program, before any
// thread starts.
void return_memory_promptly();

}  // namespace quiltwin
