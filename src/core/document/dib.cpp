// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/dib.h"

#include <cstdlib>
#include <cstring>

#include "core/document/le_bytes.h"
#include "core/vocabulary/operation.h"

namespace quiltwin {
namespace {

using le::get16;
using le::get32;
using le::put16;
using le::put32;

// Builds, measures and checks bitmaps held in one block: header, colour table, then rows. The
// readers take the first four bytes as the header's size; 40 means 32-bit width and height fields,
// and any other size is read as a core header with 16-bit ones. They follow the header's numbers
// without bounds of their own, so a block from elsewhere has to pass check_dib_block before its
// rows or colour table are touched.
[[nodiscard]] bool is_info(const std::uint8_t* h) { return get32(h) == kInfoHeaderSize; }

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
std::uint64_t stride_of(std::uint64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

// Size 0 still asks for one byte, so a null pointer can only mean that the memory was not had.
DibBlock::DibBlock(std::size_t size) : data_(static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1))), size_(size) {
  if (!data_) size_ = 0;
}

DibBlock::~DibBlock() { std::free(data_); }

DibHandle allocate_dib(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint64_t limit) {
  // Rounds up to the next depth kept here, so 16 becomes 24; anything above 24 comes down to 24.
  bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits <= 24 ? 24 : 4;
  std::uint8_t header[kInfoHeaderSize] = {};
  put32(header, kInfoHeaderSize);
  put32(header + 4, width);
  put32(header + 8, height);
  put16(header + 12, 1);
  put16(header + 14, bits);
  put32(header + 20, width * bits * height / 8);  // unpadded, in 32-bit arithmetic as the format has it
  // The block itself is sized in 64 bits: in 32 bits a large image would
  // wrap to a small block that its rows then overrun.
  const std::uint64_t size = kInfoHeaderSize + dib_color_table_size(header) + height * stride_of(width, bits);
  if (size > limit || size > SIZE_MAX) return nullptr;
  auto block = std::make_unique<DibBlock>(static_cast<std::size_t>(size));
  if (!block->data()) return nullptr;
  std::memcpy(block->data(), header, sizeof header);
  return block;
}

std::int32_t dib_width(const std::uint8_t* h) {
  return is_info(h) ? static_cast<std::int32_t>(get32(h + 4)) : static_cast<std::int16_t>(get16(h + 4));
}

std::int32_t dib_height(const std::uint8_t* h) {
  return is_info(h) ? static_cast<std::int32_t>(get32(h + 8)) : static_cast<std::int16_t>(get16(h + 6));
}

int dib_bit_count(const std::uint8_t* h) { return is_info(h) ? get16(h + 14) : get16(h + 10); }

std::uint32_t dib_color_count(const std::uint8_t* h) {
  if (is_info(h) && get32(h + 32) != 0) return get32(h + 32);
  switch (dib_bit_count(h)) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

std::uint32_t dib_color_table_size(const std::uint8_t* h) { return dib_color_count(h) * (is_info(h) ? 4 : 3); }

std::uint8_t* dib_pixels(std::uint8_t* h) { return h + get32(h) + dib_color_table_size(h); }
const std::uint8_t* dib_pixels(const std::uint8_t* h) { return h + get32(h) + dib_color_table_size(h); }

std::uint64_t dib_stride(const std::uint8_t* h) {
  const std::int32_t w = dib_width(h);
  // A negative width counts as 0, as the cast would otherwise turn it into a huge row.
  return stride_of(w < 0 ? 0 : static_cast<std::uint64_t>(w), dib_bit_count(h));
}

[[nodiscard]] bool check_dib_block(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 12) return false;
  const std::uint64_t header = get32(data);
  // Headers other than the information header are read as core headers.
  if (header < 12 || header > size) return false;
  if (is_info(data)) {
    // Offsets 16 and 32 can be read here because a 40-byte header has just been found to fit in
    // size.
    if (get32(data + 16) != 0) return false;   // compressed rows
    if (get32(data + 32) > 256) return false;  // more colours than any depth here uses
  }
  const int bits = dib_bit_count(data);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const std::int64_t width = dib_width(data), height = dib_height(data);
  if (width <= 0 || height == 0) return false;
  // Negative heights mean top-down rows. In 64 bits even the lowest 32-bit height can be negated.
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  // This sum cannot wrap: at most 2^31 rows of 2^33 - 4 bytes stay 2^33 below 2^64, leaving room
  // for header and table.
  const std::uint64_t needed = header + dib_color_table_size(data) + rows * stride_of(width, bits);
  return needed <= size;
}

std::vector<PaletteEntry> palette_from_dib(const DibBlock* block) {
  std::vector<PaletteEntry> palette;
  if (!block) return palette;
  const std::uint8_t* h = block->data();
  const std::uint32_t n = dib_color_count(h);
  const std::size_t entry = is_info(h) ? 4 : 3;
  const std::uint8_t* table = h + get32(h);
  palette.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* e = table + i * entry;  // blue, green, red
    palette.push_back({e[2], e[1], e[0], 0});
  }
  return palette;
}

std::uint64_t dib_bytes(std::uint32_t width, std::uint32_t height, std::uint16_t bits) {
  // Counts a full table of 256 four-byte entries at any depth up to 8, though a 1-bit bitmap takes
  // only 8 bytes of it.
  return kInfoHeaderSize + (bits <= 8 ? 1024 : 0) + height * stride_of(width, bits);
}

}  // namespace quiltwin
