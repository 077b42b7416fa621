// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quiltwin {

// Rewrites the pixel X/Y dimension tags of an Exif block in place. data is
// the TIFF header after the "Exif\0\0" identifier. A malformed or truncated
// block is left unchanged; the block's length never changes.
void fix_exif_dimensions(std::uint8_t* data, std::size_t length, std::uint32_t width, std::uint32_t height);

// The orientation tag (1 to 8 when sane) of the first directory; 0 when the
// block has none or is malformed.
int exif_orientation(const std::uint8_t* data, std::size_t length);

// Rewrites that tag in place; a block without it is left unchanged.
void set_exif_orientation(std::uint8_t* data, std::size_t length, int value);

// Unlinks the thumbnail's directory (the one after the first) in place, so
// that no reader shows a thumbnail of a picture the image no longer is.
void drop_exif_thumbnail(std::uint8_t* data, std::size_t length);

// Where the thumbnail's JPEG lies in the block (its offset from the TIFF
// header, and its length), as the thumbnail's directory says; false when
// there is none or the entries do not lie inside the block.
[[nodiscard]] bool exif_thumbnail(const std::uint8_t* data, std::size_t length, std::size_t* at, std::size_t* size);

// Rewrites the thumbnail's length and offset entries in place.
void set_exif_thumbnail_length(std::uint8_t* data, std::size_t length, std::uint32_t size);
void set_exif_thumbnail_offset(std::uint8_t* data, std::size_t length, std::uint32_t offset);

// An Exif block (with "Exif\0\0") that holds the orientation tag alone.
std::vector<std::uint8_t> orientation_only_exif(int orientation);

}  // namespace quiltwin
