// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a bitmap smoothly reduced for a zoomed-out view: each
// pixel of the result is the mean of the bitmap's area it covers. Made on
// a thread beside the window, from a bitmap the caller holds a count of,
// and stopped between rows when asked.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/document/dib.h"

namespace quiltwin {

struct ReducedPicture {
  int width = 0, height = 0;
  std::size_t stride = 0;            // bytes per row, a multiple of 4
  std::vector<std::uint8_t> pixels;  // blue, green, red; top row first
  [[nodiscard]] bool empty() const { return pixels.empty(); }
};

// The bitmap (8 bits through its colour table, or 24) reduced to width x
// height, each at most the bitmap's own; empty when cancel was raised, the
// sizes are not a reduction, or the bitmap is of another depth.
ReducedPicture reduce_picture(const DibBlock& bitmap, int width, int height, const std::atomic<bool>* cancel = nullptr);

}  // namespace quiltwin
