// SPDX-License-Identifier: GPL-3.0-or-later
// Packed device-independent bitmaps: a header, an optional colour table and
// bottom-up rows padded to 4 bytes, in one zero-filled block. The document's
// display bitmap and what the clipboard carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/vocabulary/operation.h"

namespace quiltwin {

class DibBlock {
 public:
  // Zero-filled; data() is null when the memory could not be had.
  explicit DibBlock(std::size_t size);
  ~DibBlock();
  DibBlock(const DibBlock&) = delete;
  DibBlock& operator=(const DibBlock&) = delete;
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_;
  std::size_t size_;
};

using DibHandle = std::unique_ptr<DibBlock>;  // null: none
// A bitmap read on several threads: whoever reads it holds a count, so
// replacing it frees nothing that is still read.
using SharedDib = std::shared_ptr<const DibBlock>;

constexpr std::uint32_t kInfoHeaderSize = 40;

// A new bitmap with its header, colour table and rows in place (all zero but
// the header), or none. Depths normalise to 1, 4, 8 or 24. Bitmaps larger
// than limit bytes are refused before anything is allocated.
DibHandle allocate_dib(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                       std::uint64_t limit = default_memory_limit());

// At least the bytes allocate_dib takes for such a bitmap.
std::uint64_t dib_bytes(std::uint32_t width, std::uint32_t height, std::uint16_t bits);

// Header readers. An information header (size 40) or else a core header.
std::int32_t dib_width(const std::uint8_t* header);
std::int32_t dib_height(const std::uint8_t* header);
int dib_bit_count(const std::uint8_t* header);
std::uint32_t dib_color_count(const std::uint8_t* header);
std::uint32_t dib_color_table_size(const std::uint8_t* header);
std::uint8_t* dib_pixels(std::uint8_t* header);
const std::uint8_t* dib_pixels(const std::uint8_t* header);
// Bytes per row, padded to 4.
std::uint64_t dib_stride(const std::uint8_t* header);

// Whether a block from outside really holds its header, colour table and
// rows: sizes that overflow or run past the block, unknown depths and
// compressed rows are refused. Guards every use of such a block.
[[nodiscard]] bool check_dib_block(const std::uint8_t* data, std::size_t size);

struct PaletteEntry {
  std::uint8_t red, green, blue, flags;
};

// The colour table as drawing palette entries; empty for bitmaps without one.
std::vector<PaletteEntry> palette_from_dib(const DibBlock* block);

}  // namespace quiltwin
