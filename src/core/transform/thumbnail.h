// An Exif thumbnail turned as its photo is turned: it is a small JPEG, so
// the same lossless steps turn it, in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vocabulary/operation.h"

namespace quiltwin {

// The JPEG in bytes turned by rotation (a partial edge that would move is
// trimmed), or empty when it does not decode cleanly or cannot be turned.
std::vector<std::uint8_t> turned_jpeg(const std::uint8_t* bytes, std::size_t size, Rotation rotation,
                                      const TransformControl& control);

// The Exif block (an APP1 marker's data, "Exif\0\0" first) with its
// thumbnail turned by rotation: in its place when it ends the block or is
// no longer than before, else at the block's end when nothing follows it.
// A thumbnail that cannot be turned (none in JPEG, damaged) or that would
// not fit is unlinked, as it would show the picture as it lay before.
std::vector<std::uint8_t> with_turned_thumbnail(const std::uint8_t* block, std::size_t length, Rotation rotation,
                                                const TransformControl& control);

}  // namespace quiltwin
