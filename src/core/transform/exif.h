#pragma once

#include <cstddef>
#include <cstdint>

namespace quiltwin {

// Rewrites the pixel X/Y dimension tags of an Exif block in place. data is
// the TIFF header after the "Exif\0\0" identifier. A malformed or truncated
// block is left unchanged; the block's length never changes.
void fix_exif_dimensions(std::uint8_t* data, std::size_t length, std::uint32_t width, std::uint32_t height);

}  // namespace quiltwin
