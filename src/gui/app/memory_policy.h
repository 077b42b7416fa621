// SPDX-License-Identifier: GPL-3.0-or-later
// How the application's memory goes back to the system. Bitmaps and the
// codec's buffers of a photo are freed on several threads, whose arenas
// would otherwise keep what they once held.
#pragma once

namespace quiltwin {

// Large blocks always come from, and go back to, the system; the number of
// arenas is bounded by the cores. Called once, before any thread starts.
void return_memory_promptly();

// Gives back what the allocator still holds free (after a window closed),
// beside the window's thread.
void trim_memory_beside_window();

}  // namespace quiltwin
