// SPDX-License-Identifier: GPL-3.0-or-later
// An Exif thumbnail turned as its photo is turned: it is a small JPEG, so
// the same lossless steps turn it, in memory. And the thumbnail of a frame
// cut from its photo: the old one shows what the frame cut away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/vocabulary/crop_rect.h"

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

// The long side of a frame's thumbnail.
constexpr int kThumbnailSide = 160;

// A thumbnail of the rectangle of the photo at path, as stored: a reduced
// decode of just that rectangle, made 160 pixels on its long side (or the
// rectangle's own size when smaller), encoded as a small JPEG. Empty when
// the rectangle does not lie inside the photo, or it does not decode
// cleanly.
std::vector<std::uint8_t> frame_thumbnail(const std::string& path, const CropRect& rect,
                                          const TransformControl& control);

// The Exif block with its thumbnail's bytes gone (not only unlinked) and
// thumbnail, when given, in their place (the old place when it fits, else
// the block's end). A thumbnail directory that holds no thumbnail found is
// unlinked; a block that would grow past a marker's size keeps none.
std::vector<std::uint8_t> with_new_thumbnail(const std::uint8_t* block, std::size_t length,
                                             const std::vector<std::uint8_t>& thumbnail);

}  // namespace quiltwin
