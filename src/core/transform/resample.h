// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made smaller by area: each pixel of the result is the mean of
// the part of the source it covers. For a zoomed-out view and for the
// thumbnail of a frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quiltwin {

// The source's rows, top first, three bytes a pixel, as row(y) gives them
// (its pointer need hold only until the next call), reduced to width x
// height (each at least 1 and at most the source's), rows stride bytes
// apart. Empty when cancel was raised or the sizes are not a reduction.
std::vector<std::uint8_t> area_reduce(int source_width, int source_height, int width, int height, std::size_t stride,
                                      const std::function<const std::uint8_t*(int y)>& row,
                                      const std::atomic<bool>* cancel = nullptr);

}  // namespace quiltwin
