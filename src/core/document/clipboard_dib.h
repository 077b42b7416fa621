// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps crossing the clipboard: the packed block behind a bitmap file
// header ("image/bmp") and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/document/dib.h"

namespace quiltwin {

// "BM" file header followed by the block, as image/bmp carries it.
std::vector<std::uint8_t> bmp_file_from_dib(const DibBlock& block);

// The bitmap of a pasted image/bmp (file header optional), checked and
// brought to 8 or 24 bits per pixel and to bottom-up rows so that it can be
// shown; none when the data is not a well-formed bitmap.
DibHandle dib_from_pasted_bmp(const std::uint8_t* data, std::size_t size);

// A 24-bit bitmap from top-down blue-green-red rows.
DibHandle dib_from_bgr_rows(const std::uint8_t* rows, std::size_t stride, std::uint32_t width, std::uint32_t height);

}  // namespace quiltwin
